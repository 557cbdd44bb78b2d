/*
 * Builds a report template shaped like a deformation spreadsheet, plus an in-memory table with two
 * pipelines that feed it. spreadsheetTemplate lays out a header, a detail and a footer band. It
 * uses small helpers that create an element, place it in millimetres, insert it into a band and
 * hand back a reference to it. SampleData fills its rows up front. Its two pipelines carry the
 * names "Cabecalho" and "Detalhes", the same names the template's data texts ask for. The detail
 * callback reads the row at the pipeline's current index. When given the template, it also
 * recolours the status texts on each fetch, so that template must stay alive while the pipelines
 * are read. pagesOf copies out every prepared page of a finished report.
 */
#pragma once

// A deformation-spreadsheet-like template and a table-backed pair of
// pipelines, shared by the report tests and the report benchmark.

#include "reportengine/engine/DataTextElement.h"
#include "reportengine/engine/LabelElement.h"
#include "reportengine/engine/LineElement.h"
#include "reportengine/engine/Pipeline.h"
#include "reportengine/engine/PreparedReport.h"
#include "reportengine/engine/ReportTemplate.h"
#include "reportengine/engine/ShapeElement.h"
#include "reportengine/engine/SystemVariableElement.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

namespace sample {

using namespace report;

// Seventeen x positions in mm bound sixteen columns: column c runs from Boundaries[c] to
// Boundaries[c + 1]. The ends match the rules drawn from 12.7 to 273.58, so the full width is
// 260.88 mm, the width used by the title label and the boxes.
inline const double Boundaries[] = {12.7,    29.104,  45.508,  61.648,  78.052,  93.927,  110.067, 126.207, 142.611,
                                    159.279, 175.684, 191.823, 208.227, 224.632, 241.036, 257.705, 273.58};
// One field per column, in the order of Boundaries and Captions. "$Ponto" is both the first and
// the last column.
inline const char *const DetailFields[] = {"$Ponto",
                                           "$X Projeto",
                                           "$Y Projeto",
                                           "$Z Projeto",
                                           "$Descrição Projeto",
                                           "$X Levantamento",
                                           "$Y Levantamento",
                                           "$Z Levantamento",
                                           "$Descrição Levantamento",
                                           "$DX",
                                           "$DY",
                                           "$DZ",
                                           "$Situação X",
                                           "$Situação Y",
                                           "$Situação Z",
                                           "$Ponto"};
inline const char *const Captions[] = {"PONTO",      "X",          "Y",          "Z",    "DESCRIÇÃO", "X",
                                       "Y",          "Z",          "DESCRIÇÃO",  "DX",   "DY",        "DZ",
                                       "SITUAÇÃO X", "SITUAÇÃO Y", "SITUAÇÃO Z", "PONTO"};

// Relies on insertElement handing back the element just moved in, so the static_cast gives the
// caller the new T. The reference stays usable only while the band keeps that element.
template<class T>
T &add(Band &band, const QString &name, const QRectF &rect)
{
    auto e = std::make_unique<T>();
    e->setName(name);
    e->setRectMm(rect);
    return static_cast<T &>(*band.insertElement(std::move(e)));
}

inline LabelElement &label(Band &band, const QString &name, const QRectF &rect, const QString &text, double pt,
                           bool bold = false, TextAlignment align = TextAlignment::Left)
{
    auto &e = add<LabelElement>(band, name, rect);
    e.setText(text);
    e.setFont({QStringLiteral("Arial"), pt, bold});
    e.setAlignment(align);
    return e;
}

// The pipeline is named, not pointed to, so the name must match one given to Pipeline::setName, as
// SampleData does with "Cabecalho" and "Detalhes".
inline DataTextElement &dataText(Band &band, const QString &name, const QRectF &rect, const QString &pipeline,
                                 const QString &field, double pt, const QString &family = QStringLiteral("Arial"))
{
    auto &e = add<DataTextElement>(band, name, rect);
    e.setPipelineName(pipeline);
    e.setFieldName(field);
    e.setFont({family, pt});
    return e;
}

// Every rule spans the same 12.7 to 273.58 mm as the column boundaries, at height y within its
// band, 0.75 pt thick.
inline LineElement &rule(Band &band, const QString &name, double y, LineStyle style = LineStyle::Double)
{
    auto e = std::make_unique<LineElement>();
    e->setName(name);
    e->setLineMm(QLineF(12.7, y, 273.58, y));
    e->setStyle(style);
    e->setWeightPt(0.75);
    return static_cast<LineElement &>(*band.insertElement(std::move(e)));
}

// Header 60.325 mm, detail 3.969 mm, footer 17.463 mm on A4 landscape with
// 6.35 mm margins: 30 detail records per page.
inline ReportTemplate spreadsheetTemplate()
{
    ReportTemplate tpl;
    PageSetup &ps = tpl.pageSetup();
    ps.setPaperByName(QStringLiteral("A4"));
    ps.orientation = QPageLayout::Landscape;
    ps.documentName = QStringLiteral("Relatório de Nivelamento");

    Band &header = tpl.addBand(BandKind::Header, 60.325);
    rule(header, QStringLiteral("ppLine1"), 1);
    dataText(header, QStringLiteral("ppDBText1"), {12.7, 3, 80, 4.5}, QStringLiteral("Cabecalho"),
             QStringLiteral("$Empresa"), 10);
    label(header, QStringLiteral("ppLabel1"), {120, 3, 10, 4.5}, QStringLiteral("Data:"), 10);
    // No setVariable call here, so this element keeps whatever variable SystemVariableElement
    // starts with, unlike the two below.
    add<SystemVariableElement>(header, QStringLiteral("ppSystemVariable1"), {131, 3, 22, 4.5})
        .setFont({QStringLiteral("Arial"), 10});
    label(header, QStringLiteral("ppLabel2"), {160, 3, 10, 4.5}, QStringLiteral("Hora:"), 10);
    auto &time = add<SystemVariableElement>(header, QStringLiteral("ppSystemVariable2"), {171, 3, 20, 4.5});
    time.setVariable(SystemVariable::PrintTime);
    time.setFont({QStringLiteral("Arial"), 10});
    auto &pages = add<SystemVariableElement>(header, QStringLiteral("ppSystemVariable3"), {230, 3, 43.58, 4.5});
    pages.setVariable(SystemVariable::PageSetDesc);
    pages.setAlignment(TextAlignment::Right);
    pages.setFont({QStringLiteral("Arial"), 10});
    rule(header, QStringLiteral("ppLine2"), 9);
    label(header, QStringLiteral("ppLabel3"), {12.7, 11, 260.88, 5}, QStringLiteral("PLANILHA DE DEFORMAÇÃO"), 11, true,
          TextAlignment::Center);
    // Four caption/field rows 3.6 mm apart from 17 mm: the last starts at 27.8 and ends at 31.4,
    // just above the rule at 32.
    const char *const headerFields[] = {"$Cliente", "$Obra", "$Trecho", "$Arquivo deformação"};
    const char *const headerCaptions[] = {"Cliente:", "Obra:", "Trecho:", "Arquivo:"};
    for (int i = 0; i < 4; ++i) {
        label(header, QStringLiteral("ppLabelH%1").arg(i), {12.7, 17.0 + i * 3.6, 20, 3.6},
              QString::fromUtf8(headerCaptions[i]), 8);
        dataText(header, QStringLiteral("ppDBTextH%1").arg(i), {33, 17.0 + i * 3.6, 120, 3.6},
                 QStringLiteral("Cabecalho"), QString::fromUtf8(headerFields[i]), 8);
    }
    rule(header, QStringLiteral("ppLine3"), 32);
    const char *const tolerances[] = {"$Tolerância X", "$Tolerância Y", "$Tolerância Z"};
    // Tolerance rows at 34, 37.6 and 41.2 mm end at 44.8, above the rule at 46. The caption letter
    // is u'X' + i, giving X, Y and Z.
    for (int i = 0; i < 3; ++i) {
        label(header, QStringLiteral("ppLabelT%1").arg(i), {215, 34.0 + i * 3.6, 22, 3.6},
              QStringLiteral("Tolerância %1:").arg(QChar(u'X' + i)), 8);
        auto &t = dataText(header, QStringLiteral("ppDBTextT%1").arg(i), {238, 34.0 + i * 3.6, 20, 3.6},
                           QStringLiteral("Cabecalho"), QString::fromUtf8(tolerances[i]), 8);
        t.setDisplayFormat(QStringLiteral("#,0.000;-#,0.000"));
        t.setAlignment(TextAlignment::Right);
        label(header, QStringLiteral("ppLabelM%1").arg(i), {259, 34.0 + i * 3.6, 5, 3.6}, QStringLiteral("m"), 8);
    }
    rule(header, QStringLiteral("ppLine4"), 46);
    // Captions sit at 55.5 mm, each as wide as its column: column 0 is 29.104 - 12.7 = 16.404 mm.
    for (int c = 0; c < 16; ++c) {
        auto &caption = label(header, QStringLiteral("ppLabelC%1").arg(c),
                              {Boundaries[c], 55.5, Boundaries[c + 1] - Boundaries[c], 4.2},
                              QString::fromUtf8(Captions[c]), 8, false, TextAlignment::Center);
        // Replaces the Arial font that label() set, keeping the same 8 pt size.
        caption.setFont({QStringLiteral("Arial Narrow"), 8});
    }
    // The box runs from 55 mm to 60.325 mm, the bottom of the 60.325 mm header.
    auto &headBox = add<ShapeElement>(header, QStringLiteral("ppShape1"), {12.7, 55, 260.88, 5.325});
    headBox.setPenWeightPt(0.5);

    Band &detail = tpl.addBand(BandKind::Detail, 3.969);
    detail.setPipelineName(QStringLiteral("Detalhes"));
    add<ShapeElement>(detail, QStringLiteral("ppShape2"), {12.7, 0, 260.88, 4.498}).setPenWeightPt(0.5);
    // Only the fifteen inner boundaries get a separator; the outer edges come from the box above.
    for (int c = 1; c < 16; ++c) {
        auto e = std::make_unique<LineElement>();
        e->setName(QStringLiteral("ppLineV%1").arg(c));
        e->setLineMm(QLineF(Boundaries[c], 0, Boundaries[c], 4.498));
        e->setWeightPt(0.5);
        detail.insertElement(std::move(e));
    }
    for (int c = 0; c < 16; ++c) {
        // Columns 12 to 14 are named ppDBText24 to ppDBText26, the names SampleData looks up to
        // recolour; the rest take c + 2, so column 0 is ppDBText2 and column 15 is ppDBText17.
        const QString name = c >= 12 && c <= 14 ? QStringLiteral("ppDBText%1").arg(24 + c - 12)
                                                : QStringLiteral("ppDBText%1").arg(c + 2);
        auto &t =
            dataText(detail, name, {Boundaries[c], 0.2, Boundaries[c + 1] - Boundaries[c], 3.969},
                     QStringLiteral("Detalhes"), QString::fromUtf8(DetailFields[c]), 8, QStringLiteral("Arial Narrow"));
        t.setAlignment(TextAlignment::Center);
        // Three-decimal formatting goes to the coordinate columns 1–3 and 5–7 and to the
        // difference columns 9–11. These are the same columns the detail callback returns as
        // doubles.
        if ((c >= 1 && c <= 3) || (c >= 5 && c <= 7) || (c >= 9 && c <= 11))
            t.setDisplayFormat(QStringLiteral("#,0.000;-#,0.000"));
        // Only the point name and the design X and Y print blank when their value is zero.
        if (c <= 2)
            t.setBlankWhenZero(true);
        if (c >= 5 && c <= 8)
            t.setColor(QColor(0, 128, 128));
        else if (c >= 9 && c <= 11)
            t.setColor(Qt::blue);
        else if (c >= 12 && c <= 14)
            t.setColor(Qt::red);
    }

    Band &footer = tpl.addBand(BandKind::Footer, 17.463);
    rule(footer, QStringLiteral("ppLine5"), 0.265);
    rule(footer, QStringLiteral("ppLine6"), 6.879);
    dataText(footer, QStringLiteral("ppDBText20"), {12.7, 1.5, 120, 4.5}, QStringLiteral("Cabecalho"),
             QStringLiteral("$Empresa"), 10);
    label(footer, QStringLiteral("ppLabel9"), {173.58, 1.5, 100, 4.5}, QStringLiteral("SISTEMA TARVELO"), 10, false,
          TextAlignment::Right);
    return tpl;
}

// A results table in memory and the two pipelines over it, answering as the
// report host does: numbers for the coordinate and difference columns,
// texts for the rest, and the status texts recoloured per record.
class SampleData
{
public:
    explicit SampleData(int records, ReportTemplate *tpl = nullptr) : m_tpl(tpl)
    {
        for (int r = 0; r < records; ++r) {
            QStringList row;
            // Survey values are design minus difference. The largest differences are 6 × 0.0041 =
            // 0.0246, 4 × 0.0033 = 0.0132 and 2 × 0.012 = 0.024, all within 0.025, so every status
            // comes out "OK".
            const double x0 = 7450000.0 + r * 1.25, y0 = 650000.0 + r * 0.5, z0 = 812.345 + r * 0.001;
            const double dx = (r % 7) * 0.0041, dy = -(r % 5) * 0.0033, dz = (r % 3) * 0.012;
            // Differences are written with five decimals and coordinates with three. Each row
            // holds sixteen strings in DetailFields order.
            row << QStringLiteral("P%1").arg(r + 1) << QString::number(x0, 'f', 3) << QString::number(y0, 'f', 3)
                << QString::number(z0, 'f', 3) << QStringLiteral("MARCO") << QString::number(x0 - dx, 'f', 3)
                << QString::number(y0 - dy, 'f', 3) << QString::number(z0 - dz, 'f', 3) << QStringLiteral("PINO")
                << QString::number(dx, 'f', 5) << QString::number(dy, 'f', 5) << QString::number(dz, 'f', 5)
                << (dx <= 0.025 ? QStringLiteral("OK") : QStringLiteral("REPROVADO"))
                << (-dy <= 0.025 ? QStringLiteral("OK") : QStringLiteral("REPROVADO"))
                << (dz <= 0.025 ? QStringLiteral("OK") : QStringLiteral("REPROVADO"))
                << QStringLiteral("P%1").arg(r + 1);
            rows.push_back(row);
        }
        // A single header record. Fields that no branch of the callback matches, such as "$Arquivo
        // deformação", come back as an empty string.
        header.setName(QStringLiteral("Cabecalho"));
        header.setRecordCount(1);
        header.setOnGetFieldValue([this](const QString &f) -> QVariant {
            if (f == QLatin1String("$Empresa"))
                return QStringLiteral("Topografia Exemplo Ltda.");
            if (f == QLatin1String("$Cliente"))
                return QStringLiteral("Prefeitura");
            if (f == QLatin1String("$Obra"))
                return QStringLiteral("Ponte do Rio Claro");
            if (f == QLatin1String("$Trecho"))
                return QStringLiteral("Km 12");
            if (f.startsWith(QStringLiteral("$Tolerância")))
                return 0.025;
            return QString();
        });
        detail.setName(QStringLiteral("Detalhes"));
        detail.setRecordCount(records);
        // Only the first fifteen names are mapped: the sixteenth repeats "$Ponto", and stopping
        // short keeps that name on column 0.
        for (int c = 0; c < 15; ++c)
            m_columns.insert(QString::fromUtf8(DetailFields[c]), c);
        // These names must match those spreadsheetTemplate gives to columns 12 to 14.
        for (int k = 0; k < 3; ++k)
            m_statusNames[k] = QStringLiteral("ppDBText%1").arg(24 + k);
        detail.setOnGetFieldValue([this](const QString &f) -> QVariant {
            // An index outside the rows, or a field not in m_columns, gives an empty string
            // instead of reading past the table.
            const int r = detail.currentIndex();
            const int c = m_columns.value(f, -1);
            if (r < 0 || r >= int(rows.size()) || c < 0)
                return QString();
            const QString &t = rows[size_t(r)][c];
            // This is a side effect of fetching: the status element's colour is set from this
            // record's text, green for "OK" and red otherwise. The colour therefore follows the
            // record most recently fetched. Nothing is recoloured without a template or when the
            // element is not found.
            if (c >= 12 && c <= 14 && m_tpl) {
                if (auto *e = m_tpl->findElementAs<TextElement>(m_statusNames[c - 12]))
                    e->setColor(t == QLatin1String("OK") ? QColor(0, 128, 0) : QColor(255, 0, 0));
            }
            // Numeric columns that fail to parse fall back to their text.
            const bool number = (c >= 1 && c <= 3) || (c >= 5 && c <= 7) || (c >= 9 && c <= 11);
            bool ok = false;
            const double d = number ? t.toDouble(&ok) : 0.0;
            if (number && ok)
                return d;
            return t;
        });
    }

    // Pointers to members. The callbacks capture this as well, so the object must stay at one
    // address while these pipelines are in use.
    std::vector<Pipeline *> pipelines() { return {&header, &detail}; }

    std::vector<QStringList> rows;
    Pipeline header;
    Pipeline detail;

private:
    // May be null; then no status text is recoloured.
    ReportTemplate *m_tpl;
    QHash<QString, int> m_columns;
    QString m_statusNames[3];
};

// Every page of a report, laid out now and kept, for tests that look at
// several pages at once or change them.
inline std::vector<PreparedPage> pagesOf(const PreparedReport &report)
{
    std::vector<PreparedPage> pages;
    // Pages are copied in index order, so pages[i] is page i.
    for (int i = 0; i < report.pageCount(); ++i)
        pages.push_back(*report.page(i));
    return pages;
}

} // namespace sample
