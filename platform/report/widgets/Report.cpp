/*
 * Runs a report's print operation by laying the template out against the registered pipelines and
 * either previewing the result or sending it through the print dialog. print branches on the
 * device type. The preview path hands printFromPreview the pages it already prepared, while the
 * printer path only counts pages for the dialog and prepares afterwards. output cuts a requested
 * page range into a copy, then writes it with a ReportExporter for file devices or paints it onto
 * a QPrinter.
 */
#include "reportengine/widgets/Report.h"

#include "platform/Exceptions.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/ReportExporter.h"
#include "reportengine/engine/ReportLayout.h"
#include "reportengine/widgets/PreviewWindow.h"
#include "reportengine/widgets/PrintDialog.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

Report::Report(QObject *parent) : QObject(parent) {}

Report::~Report() = default;

void Report::addPipeline(Pipeline *pipeline)
{
    // Null pointers and pipelines already added are ignored, so each pipeline appears in
    // m_pipelines at most once.
    if (pipeline && std::find(m_pipelines.begin(), m_pipelines.end(), pipeline) == m_pipelines.end())
        m_pipelines.push_back(pipeline);
}

PreparedReport Report::prepare() const
{
    return ReportLayout::prepare(m_template, m_pipelines, QDateTime::currentDateTime());
}

void Report::print(QWidget *parent)
{
    if (m_deviceType == DeviceType::Printer) {
        // The dialog comes before any data is asked for; the first layout
        // pass alone gives its page range.
        if (!PrintDialog::run(parent, m_printSettings, ReportLayout::pageCount(m_template, m_pipelines), m_allowPrintToFile))
            return;
        output(prepare(), m_printSettings);
        return;
    }
    const PreparedReport prepared = prepare();
    // The lambda holds prepared by reference. That is sound because exec is modal and returns
    // before prepared leaves scope.
    PreviewWindow preview(prepared, [this, &prepared](QWidget *w) { printFromPreview(prepared, w); }, parent);
    if (m_onPreviewFormCreate)
        m_onPreviewFormCreate(preview);
    preview.exec();
}

void Report::printFromPreview(const PreparedReport &prepared, QWidget *parent)
{
    // The very pages the preview shows are printed: same values, same page
    // totals, same print time.
    if (PrintDialog::run(parent, m_printSettings, prepared.pageCount(), m_allowPrintToFile))
        output(prepared, m_printSettings);
}

void Report::output(const PreparedReport &prepared, const PrintSettings &settings)
{
    const PreparedReport *pages = &prepared;
    PreparedReport ranged;
    // The copy is made only for a well-formed range that actually narrows the report. For 10
    // pages, 1 to 10 sends prepared as it is, while 3 to 5 copies the pages at indices 2, 3 and 4.
    if (settings.fromPage > 0 && settings.toPage >= settings.fromPage &&
        (settings.fromPage > 1 || settings.toPage < prepared.pageCount())) {
        ranged.pageSetup = prepared.pageSetup;
        for (int i = settings.fromPage - 1; i < settings.toPage && i < prepared.pageCount(); ++i)
            ranged.pages.push_back(prepared.pages[size_t(i)]);
        pages = &ranged;
    }

    if (settings.device != OutputDevice::Printer) {
        ReportExporter::create(settings.device)->write(*pages, settings.fileName);
        return;
    }

    QPrinter printer(QPrinter::HighResolution);
    if (!settings.printerName.isEmpty())
        printer.setPrinterName(settings.printerName);
    // A full-page printer puts the painter's origin at the paper's corner, not at the printable
    // area's.
    printer.setFullPage(true);
    printer.setPageLayout(pages->pageSetup.pageLayout());
    printer.setDocName(pages->pageSetup.documentName);
    printer.setCopyCount(qMax(1, settings.copies));
    QPainter painter;
    // begin fails when the printer cannot be opened, and that failure surfaces as EInOutError
    // naming the printer.
    if (!painter.begin(&printer))
        throw EInOutError(QStringLiteral("The printer \"%1\" is not available.").arg(printer.printerName()));
    PagePainter::paintPages(*pages, painter, printer);
    painter.end();
}

} // namespace report
