/*
 * Builds the deformation spreadsheet's report template in code. It sets up the page, then fills a
 * header, a detail and a footer band, each through a BandWriter. Every BandWriter names its
 * elements from one ElementNumbers counter, so each kind's numbers run on from header through
 * detail to footer within one build. The Columns and Groups tables drive both the header's heading
 * cells and the detail row, and every horizontal position comes from
 * SpreadsheetLayout::ColumnBoundariesMm through left and right. The detail band is tied to
 * pipeline Detalhes, while the header and footer data texts name pipeline Cabecalho.
 */
#include "reports/SpreadsheetLayout.h"

#include "reportengine/engine/DataTextElement.h"
#include "reportengine/engine/LabelElement.h"
#include "reportengine/engine/LineElement.h"
#include "reportengine/engine/ShapeElement.h"
#include "reportengine/engine/SystemVariableElement.h"

#include <QColor>

using namespace report;

namespace {

const QString Cabecalho = QStringLiteral("Cabecalho");
const QString Detalhes = QStringLiteral("Detalhes");
// Shared by the numeric detail columns and by the header's three tolerance texts.
const QString NumberFormat = QStringLiteral("#,0.000;-#,0.000");

const QColor Black(0, 0, 0);
const QColor Teal(0, 128, 128);
const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);
// The window text colour of the design system: black.
const QColor WindowText(0, 0, 0);

// The double rules run from 12.7 to 12.7 + 260.88 = 273.58 mm, which are the first and last
// entries of ColumnBoundariesMm, so each rule spans exactly the table's width.
constexpr double RuleLeftMm = 12.7;
constexpr double RuleWidthMm = 260.88;

// Takes the family name as Latin-1; bold stays off unless asked for.
FontSpec font(const char *family, double points, bool bold = false)
{
    FontSpec f;
    f.family = QString::fromLatin1(family);
    f.pointSize = points;
    f.bold = bold;
    return f;
}

// The last number given to an element of each kind, across all bands.
struct ElementNumbers
{
    // Each counter is pre-incremented before use, so the first element of a kind is numbered 1.
    int labels = 0, dataTexts = 0, lines = 0, shapes = 0, variables = 0;
};

// Adds elements to a band under names numbered per kind, as the designer
// names them.
class BandWriter
{
public:
    // Only references are held, so band and numbers must outlive the writer; the three writers in
    // build share one numbers object.
    BandWriter(Band &band, ElementNumbers &numbers) : m_band(band), m_numbers(numbers) {}

    LabelElement &label(const QString &text, const QRectF &rect, const FontSpec &f, const QColor &color = Black,
                        TextAlignment align = TextAlignment::Left)
    {
        auto e = std::make_unique<LabelElement>();
        e->setName(QStringLiteral("ppLabel%1").arg(++m_numbers.labels));
        e->setText(text);
        styleText(*e, rect, f, color, align);
        return add(std::move(e));
    }

    // name: empty numbers the text ppDBTextN; the status texts carry their
    // fixed names.
    DataTextElement &dataText(const QString &pipeline, const QString &field, const QRectF &rect, const FontSpec &f,
                              const QColor &color = Black, TextAlignment align = TextAlignment::Left,
                              const QString &name = QString())
    {
        auto e = std::make_unique<DataTextElement>();
        // A given name leaves the counter untouched, so the fixed-name status texts do not use up
        // a number.
        e->setName(name.isEmpty() ? QStringLiteral("ppDBText%1").arg(++m_numbers.dataTexts) : name);
        e->setPipelineName(pipeline);
        e->setFieldName(field);
        styleText(*e, rect, f, color, align);
        return add(std::move(e));
    }

    SystemVariableElement &variable(SystemVariable v, const QRectF &rect, const FontSpec &f,
                                    TextAlignment align = TextAlignment::Left)
    {
        auto e = std::make_unique<SystemVariableElement>();
        e->setName(QStringLiteral("ppSystemVariable%1").arg(++m_numbers.variables));
        e->setVariable(v);
        styleText(*e, rect, f, Black, align);
        return add(std::move(e));
    }

    LineElement &line(const QLineF &lineMm, LineStyle style = LineStyle::Single, double weightPt = 0.75)
    {
        auto e = std::make_unique<LineElement>();
        e->setName(QStringLiteral("ppLine%1").arg(++m_numbers.lines));
        e->setLineMm(lineMm);
        e->setStyle(style);
        e->setWeightPt(weightPt);
        return add(std::move(e));
    }

    // A double rule across the table's width.
    LineElement &doubleRule(double yMm)
    {
        return line(QLineF(RuleLeftMm, yMm, RuleLeftMm + RuleWidthMm, yMm), LineStyle::Double);
    }

    // A box is transparent unless filled is set; the detail row's box is the only filled one in
    // this layout.
    ShapeElement &box(const QRectF &rect, bool filled = false)
    {
        auto e = std::make_unique<ShapeElement>();
        e->setName(QStringLiteral("ppShape%1").arg(++m_numbers.shapes));
        e->setRectMm(rect);
        e->setPenWeightPt(0.75);
        e->setTransparent(!filled);
        return add(std::move(e));
    }

private:
    // Every text element gets the same setup, including a transparent background.
    static void styleText(TextElement &e, const QRectF &rect, const FontSpec &f, const QColor &color,
                          TextAlignment align)
    {
        e.setRectMm(rect);
        e.setFont(f);
        e.setColor(color);
        e.setAlignment(align);
        e.setTransparent(true);
    }

    template<class T>
    T &add(std::unique_ptr<T> e)
    {
        // The band takes ownership of e. The result is cast back to T so callers can keep setting
        // T's own properties, as the tolerance texts' display format is set below.
        return static_cast<T &>(*m_band.insertElement(std::move(e)));
    }

    Band &m_band;
    ElementNumbers &m_numbers;
};

// One detail column: its heading caption, the Detalhes field it shows, its text colour, its
// display format (empty for text columns) and whether a zero prints blank.
struct Column
{
    const char *caption;
    const char *field;
    QColor color;
    QString displayFormat;
    bool blankWhenZero;
};

// Entries 0 to 15 match the sixteen columns of ColumnBoundariesMm from left to right. Entries 12
// to 14 are the status columns that the host recolours per record. Entry 15 repeats the point
// field at the right edge.
const Column Columns[16] = {
    {"PONTO", "$Ponto", Black, {}, true},
    {"X", "$X Projeto", Black, NumberFormat, true},
    {"Y", "$Y Projeto", Black, NumberFormat, true},
    {"Z", "$Z Projeto", Black, NumberFormat, false},
    {"DESCRIÇÃO", "$Descrição Projeto", Black, {}, false},
    {"X", "$X Levantamento", Teal, NumberFormat, false},
    {"Y", "$Y Levantamento", Teal, NumberFormat, false},
    {"Z", "$Z Levantamento", Teal, NumberFormat, false},
    {"DESCRIÇÃO", "$Descrição Levantamento", Teal, {}, false},
    {"DX", "$DX", Blue, NumberFormat, false},
    {"DY", "$DY", Blue, NumberFormat, false},
    {"DZ", "$DZ", Blue, NumberFormat, false},
    {"SITUAÇÃO X", "$Situação X", Red, {}, false},
    {"SITUAÇÃO Y", "$Situação Y", Red, {}, false},
    {"SITUAÇÃO Z", "$Situação Z", Red, {}, false},
    {"PONTO", "$Ponto", WindowText, {}, false},
};

// A caption over a run of columns in the first heading row.
struct Group
{
    const char *caption;
    int firstColumn, lastColumn; // 0-based, inclusive
    QColor color;
};

// The groups cover columns 1 to 14 without gap or overlap. Columns 0 and 15 belong to no group, so
// their captions span both heading rows.
const Group Groups[4] = {
    {"PONTOS DE REFERÊNCIA", 1, 4, Black},
    {"PONTOS LEVANTADOS EM CAMPO", 5, 8, Teal},
    {"DIFERENÇAS CALCULADAS", 9, 11, Blue},
    {"SITUAÇÃO PARA TOLERÂNCIA", 12, 14, Red},
};

// Column c runs from boundary c to boundary c + 1, so c must lie between 0 and 15.
double left(int column) { return SpreadsheetLayout::ColumnBoundariesMm[column]; }
double right(int column) { return SpreadsheetLayout::ColumnBoundariesMm[column + 1]; }

// True for boundaries 1, 5, 9, 12 and 15, each of which starts or ends a group. Their vertical
// rules run through both heading rows; boundaries inside a group run only through the caption row.
bool isGroupBoundary(int boundary)
{
    for (const Group &g : Groups)
        if (boundary == g.firstColumn || boundary == g.lastColumn + 1)
            return true;
    return false;
}

} // namespace

ReportTemplate SpreadsheetLayout::build()
{
    ReportTemplate tpl;
    // A4 landscape with 6.35 mm margins on every side.
    PageSetup &page = tpl.pageSetup();
    page.setPaperByName(QStringLiteral("A4"));
    page.orientation = QPageLayout::Landscape;
    page.marginsMm = QMarginsF(6.35, 6.35, 6.35, 6.35);
    page.documentName = QStringLiteral("Relatório de Nivelamento");
    page.twoPass = true;

    ElementNumbers numbers;
    const FontSpec arial8 = font("Arial", 8), arial9 = font("Arial", 9), arial10 = font("Arial", 10);
    const FontSpec narrow8 = font("Arial Narrow", 8);

    // Header: company, date, time and page; title; project; files and
    // tolerances; the two heading rows of the table.
    Band &header = tpl.addBand(BandKind::Header, HeaderHeightMm);
    BandWriter h(header, numbers);
    h.doubleRule(0.8);
    h.dataText(Cabecalho, QStringLiteral("$Empresa"), QRectF(12.7, 2.2, 125, 4.2), arial10);
    h.label(QStringLiteral("Data:"), QRectF(152, 2.2, 10, 4.2), arial10);
    h.variable(SystemVariable::PrintDate, QRectF(162.5, 2.2, 22, 4.2), arial10);
    h.label(QStringLiteral("Hora:"), QRectF(190, 2.2, 10, 4.2), arial10);
    h.variable(SystemVariable::PrintTime, QRectF(200.5, 2.2, 20, 4.2), arial10);
    // Right-aligned so that it ends at 233.58 + 40 = 273.58 mm, the table's right edge.
    h.variable(SystemVariable::PageSetDesc, QRectF(233.58, 2.2, 40, 4.2), arial10, TextAlignment::Right);
    h.doubleRule(7.3);
    h.label(QStringLiteral("PLANILHA DE DEFORMAÇÃO"), QRectF(RuleLeftMm, 9.0, RuleWidthMm, 4.8),
            font("Arial", 11, true), Black, TextAlignment::Center);
    // Pairs of label text and Cabecalho field name; each label sits at 12.7 mm and each value at
    // 28 mm.
    const char *project[4][2] = {
        {"Cliente:", "$Cliente"}, {"Obra:", "$Obra"}, {"Trecho:", "$Trecho"}, {"Arquivo:", "$Arquivo deformação"}};
    for (int i = 0; i < 4; ++i) {
        // The rows lie 3.6 mm apart, at 14.6, 18.2, 21.8 and 25.4 mm, each 3.4 mm tall.
        const double y = 14.6 + 3.6 * i;
        h.label(QString::fromUtf8(project[i][0]), QRectF(12.7, y, 15, 3.4), arial8);
        h.dataText(Cabecalho, QString::fromUtf8(project[i][1]), QRectF(28.0, y, 200, 3.4), arial8);
    }
    h.doubleRule(29.6);
    const char *files[2][2] = {{"Arquivo de Referência:", "$Arquivo de Referência"},
                               {"Arquivo de Levantamento:", "$Arquivo de Levantamento"}};
    for (int i = 0; i < 2; ++i) {
        const double y = 32.2 + 4.6 * i;
        h.label(QString::fromUtf8(files[i][0]), QRectF(12.7, y, 42, 3.9), arial9);
        h.dataText(Cabecalho, QString::fromUtf8(files[i][1]), QRectF(55.0, y, 150, 3.9), arial9);
    }
    const char *tolerances[3][2] = {
        {"Tolerância X:", "$Tolerância X"}, {"Tolerância Y:", "$Tolerância Y"}, {"Tolerância Z:", "$Tolerância Z"}};
    for (int i = 0; i < 3; ++i) {
        // The tolerance rows sit at the right, at 31.2, 34.8 and 38.4 mm, beside the two file
        // rows.
        const double y = 31.2 + 3.6 * i;
        h.label(QString::fromUtf8(tolerances[i][0]), QRectF(228.0, y, 20, 3.4), arial8);
        h.dataText(Cabecalho, QString::fromUtf8(tolerances[i][1]), QRectF(248.0, y, 18, 3.4), arial8, Black,
                   TextAlignment::Right)
            .setDisplayFormat(NumberFormat);
        h.label(QStringLiteral("m"), QRectF(267.0, y, 5, 3.4), arial8);
    }
    h.doubleRule(43.4);

    // The heading rows: group captions above column captions; the two
    // "PONTO" cells span both rows.
    const double groupTop = 48.325, captionTop = 54.325, headingBottom = HeaderHeightMm;
    // The group row's box spans columns 1 to 14, from 29.104 to 257.705 mm, and is 6 mm tall
    // (48.325 to 54.325).
    h.box(QRectF(left(1), groupTop, right(14) - left(1), captionTop - groupTop));
    h.box(QRectF(left(1), captionTop, right(14) - left(1), headingBottom - captionTop));
    // Columns 0 and 15 each get one box covering both rows, 12 mm tall.
    h.box(QRectF(left(0), groupTop, right(0) - left(0), headingBottom - groupTop));
    h.box(QRectF(left(15), groupTop, right(15) - left(15), headingBottom - groupTop));
    // Boundaries 0 and 16 are skipped because the outer boxes' edges already draw them.
    for (int b = 1; b < 16; ++b) {
        const double x = ColumnBoundariesMm[b];
        h.line(QLineF(x, isGroupBoundary(b) ? groupTop : captionTop, x, headingBottom));
    }
    const double textHeight = 3.3, inset = 0.5;
    // Centres a 3.3 mm text in a 6 mm row: 48.325 + (6 − 3.3) / 2 = 49.675 mm. Captions likewise
    // sit at 55.675 mm.
    const double groupTextTop = groupTop + (captionTop - groupTop - textHeight) / 2;
    const double captionTextTop = captionTop + (headingBottom - captionTop - textHeight) / 2;
    // The 0.5 mm inset on each side keeps the captions off the rules.
    for (const Group &g : Groups)
        h.label(QString::fromUtf8(g.caption),
                QRectF(left(g.firstColumn) + inset, groupTextTop, right(g.lastColumn) - left(g.firstColumn) - 2 * inset,
                       textHeight),
                narrow8, g.color, TextAlignment::Center);
    for (int c = 0; c < 16; ++c) {
        const bool spansBoth = c == 0 || c == 15;
        // Columns 0 and 15 centre over the full 12 mm: 48.325 + (12 − 3.3) / 2 = 52.675 mm.
        const double y = spansBoth ? groupTop + (headingBottom - groupTop - textHeight) / 2 : captionTextTop;
        h.label(QString::fromUtf8(Columns[c].caption),
                QRectF(left(c) + inset, y, right(c) - left(c) - 2 * inset, textHeight), narrow8, Columns[c].color,
                TextAlignment::Center);
    }

    // Detail: one boxed row per record. The box reaches a little below the
    // band; its white fill lets the next row's box cover that overhang, so
    // neighbouring rows share one rule.
    Band &detail = tpl.addBand(BandKind::Detail, DetailHeightMm);
    detail.setPipelineName(Detalhes);
    BandWriter d(detail, numbers);
    // A 4.498 mm box in a 3.969 mm band leaves a 0.529 mm overhang below each row.
    const double rowBox = 4.498;
    d.box(QRectF(left(0), 0, right(15) - left(0), rowBox), true);
    // Only boundaries 1 to 15 are drawn, because the filled box's edges give boundaries 0 and 16.
    for (int b = 1; b < 16; ++b)
        d.line(QLineF(ColumnBoundariesMm[b], 0, ColumnBoundariesMm[b], rowBox));
    for (int c = 0; c < 16; ++c) {
        const Column &col = Columns[c];
        // The three status texts keep fixed names: the host recolours them.
        const QString name = c >= 12 && c <= 14 ? QStringLiteral("ppDBText%1").arg(24 + c - 12) : QString();
        DataTextElement &e = d.dataText(Detalhes, QString::fromUtf8(col.field),
                                        QRectF(left(c) + inset, 0.35, right(c) - left(c) - 2 * inset, textHeight),
                                        narrow8, col.color, TextAlignment::Center, name);
        // An empty format for the text columns.
        e.setDisplayFormat(col.displayFormat);
        e.setBlankWhenZero(col.blankWhenZero);
    }
    // The header uses ppDBText1 to 10, detail columns 0 to 11 take 11 to 22, and column 15 takes
    // 23. Raising the counter to 26 makes the footer's company text ppDBText27. Without it, that
    // text would be ppDBText24 and clash with the X status text.
    numbers.dataTexts = qMax(numbers.dataTexts, 26); // numbers after the status texts' own

    // Footer: company and the system's name between two double rules.
    Band &footer = tpl.addBand(BandKind::Footer, FooterHeightMm);
    BandWriter f(footer, numbers);
    // The footer's rules at 0.265 and 6.879 mm enclose its two texts, which sit at 1.75 mm.
    f.doubleRule(0.265);
    f.dataText(Cabecalho, QStringLiteral("$Empresa"), QRectF(12.7, 1.75, 150, 4.2), arial10);
    // Right-aligned so that it ends at 173.58 + 100 = 273.58 mm, the table's right edge.
    f.label(QStringLiteral("SISTEMA TARVELO"), QRectF(173.58, 1.75, 100, 4.2), arial10, Black, TextAlignment::Right);
    f.doubleRule(6.879);
    return tpl;
}
