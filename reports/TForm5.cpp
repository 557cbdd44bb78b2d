/*
 * Hosts the report. The constructor builds the two pipelines from the ReportFields field lists,
 * attaches them to r1 together with the SpreadsheetLayout template, and routes their value
 * callbacks to this object. No value is stored: each callback reads ReportSource, the kept values
 * or the results table when the engine asks for a field. FormCreate sets the record counts from
 * the current table. Answering a status field also recolours the running template's matching
 * status text.
 */
#include "reports/TForm5.h"

#include "comparison/KeptValues.h"
#include "comparison/ResultsTable.h"
#include "reportengine/engine/DataTextElement.h"
#include "reportengine/widgets/PreviewWindow.h"
#include "reportengine/widgets/Report.h"
#include "reports/ReportFields.h"
#include "reports/SpreadsheetLayout.h"

TForm5 *Form5 = nullptr;

namespace {

// The record count both pipelines carry until the host sets them.
constexpr int StoredRecordCount = 99999999;

// Adds the names in list order, which becomes the pipeline's field order; typeOf maps each name to
// its engine type.
void addFields(report::Pipeline &pipeline, const QStringList &names, auto typeOf)
{
    for (const QString &name : names)
        pipeline.addField(name, typeOf(name));
}

} // namespace

// Members start in declaration order: m_r1 exists before m_ppDesigner1 takes its pointer. m_r1 is
// also destroyed before the two pipelines whose addresses it holds.
TForm5::TForm5(const ReportSource &source, QWidget *parent)
    : QWidget(parent), m_source(source), m_cabecalho(QStringLiteral("Cabecalho")),
      m_detalhes(QStringLiteral("Detalhes")), m_r1(std::make_unique<report::Report>()), m_ppDesigner1(m_r1.get())
{
    Form5 = this;
    setObjectName(QStringLiteral("Form5"));

    m_cabecalho.setInitialIndex(0);
    m_cabecalho.setRecordCount(StoredRecordCount);
    addFields(m_cabecalho, ReportFields::headerFieldNames(), [](const QString &name) {
        return ReportFields::isHeaderNumber(name) ? report::FieldDataType::Double : report::FieldDataType::String;
    });
    m_cabecalho.setOnGetFieldValue([this](const QString &name) { return CabecalhoGetFieldValue(name); });

    m_detalhes.setInitialIndex(0);
    m_detalhes.setRecordCount(StoredRecordCount);
    addFields(m_detalhes, ReportFields::detailFieldNames(), [](const QString &name) {
        // Tested first, so the picture field is Graphic whatever characters its name has.
        if (name == ReportFields::chartPictureFieldName())
            return report::FieldDataType::Graphic;
        return ReportFields::isDetailNumber(name) ? report::FieldDataType::Double : report::FieldDataType::String;
    });
    m_detalhes.setOnGetFieldValue([this](const QString &name) { return DetalhesGetFieldValue(name); });
    m_detalhes.setOnGetFieldAsPicture([this](const QString &name) { return DetalhesGetFieldAsPicture(name); });

    m_r1->setObjectName(QStringLiteral("r1"));
    m_r1->addPipeline(&m_detalhes);
    m_r1->addPipeline(&m_cabecalho);
    // Replaces whatever template r1 held with the built-in layout.
    m_r1->reportTemplate() = SpreadsheetLayout::build();
    m_r1->setAllowPrintToFile(true);
    m_r1->setAllowPrintToArchive(true);
    m_r1->setDeviceType(report::DeviceType::Screen);
    m_r1->setOnPreviewFormCreate([this](report::PreviewWindow &w) { r1PreviewFormCreate(w); });

    m_ppDesigner1.Caption = QStringLiteral("Sistema Tarvelo");
    m_ppDesigner1.Geometry = QRect(100, 50, 600, 400);
    m_ppDesigner1.CentredOnScreen = true;

    // Replaces the stored record counts with the real ones.
    FormCreate();
}

TForm5::~TForm5()
{
    if (Form5 == this)
        Form5 = nullptr;
}

void TForm5::FormCreate()
{
    m_cabecalho.setRecordCount(1);
    // Table row 0 never becomes a record: a table of 11 rows gives 10 records, which read rows 1
    // to 10.
    m_detalhes.setRecordCount(m_source.table().rowCount() - 1);
}

QVariant TForm5::CabecalhoGetFieldValue(const QString &aFieldName)
{
    using Field = ReportSource::Field;
    return ReportFields::headerValue(aFieldName, [this](int position) -> QString {
        // Positions follow headerFieldNames. Positions 0 and 4 come from the kept values; all
        // others come from the main window's fields.
        switch (position) {
        case 0: return kept().companyName;
        case 1: return m_source.fieldText(Field::Client);
        case 2: return m_source.fieldText(Field::Work);
        case 3: return m_source.fieldText(Field::Stretch);
        case 4: return kept().currentDeformationFile;
        case 5: return m_source.fieldText(Field::ReferencePath);
        case 6: return m_source.fieldText(Field::SurveyPath);
        case 7: return m_source.fieldText(Field::ToleranceX);
        case 8: return m_source.fieldText(Field::ToleranceY);
        case 9: return m_source.fieldText(Field::ToleranceZ);
        }
        return QString();
    });
}

QVariant TForm5::DetalhesGetFieldValue(const QString &aFieldName)
{
    const ResultsTable &table = m_source.table();
    // currentIndex starts at 0, so the first record reads row 1.
    const int row = m_detalhes.currentIndex() + 1;
    const int axis = ReportFields::statusAxis(aFieldName);
    if (axis >= 0) {
        // The engine copies the text's font after asking for its value, so
        // this colour shows on this record alone. A layout without the text
        // keeps its own colours.
        const QString status = table.cellText(ResultsTable::ColSitX + axis, row);
        if (report::DataTextElement *text = statusText(axis))
            text->setColor(QColor::fromRgb(ReportFields::statusColor(status)));
        return status;
    }
    return ReportFields::detailValue(aFieldName, table, row);
}

QImage TForm5::DetalhesGetFieldAsPicture(const QString &aFieldName)
{
    if (aFieldName != ReportFields::chartPictureFieldName())
        return QImage();
    // QImage shares its pixels: the engine gets the window's picture itself.
    const QImage *picture = m_source.chartPicture();
    // A null image when no chart window is open.
    return picture ? *picture : QImage();
}

void TForm5::r1PreviewFormCreate(report::PreviewWindow &previewForm)
{
    // ORs in the maximized flag and keeps the window's other state flags.
    previewForm.setWindowState(previewForm.windowState() | Qt::WindowMaximized);
}

report::DataTextElement *TForm5::statusText(int axis) const
{
    static const QString names[3] = {QStringLiteral("ppDBText24"), QStringLiteral("ppDBText25"),
                                     QStringLiteral("ppDBText26")};
    // axis must be 0, 1 or 2. The running template is searched, so a layout loaded in place of the
    // built-in one is recoloured only if it has texts with these names.
    return m_r1->runningTemplate().findElementAs<report::DataTextElement>(names[axis]);
}

report::DataTextElement *TForm5::ppDBText24() const { return statusText(0); }
report::DataTextElement *TForm5::ppDBText25() const { return statusText(1); }
report::DataTextElement *TForm5::ppDBText26() const { return statusText(2); }
