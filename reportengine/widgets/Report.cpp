#include "reportengine/widgets/Report.h"

#include "platform/Exceptions.h"
#include "platform/FreedMemory.h"
#include "reportengine/engine/ArchiveReader.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/ReportExporter.h"
#include "reportengine/engine/ReportLayout.h"
#include "reportengine/widgets/PreviewWindow.h"
#include "reportengine/widgets/PrintDialog.h"

#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QScopeGuard>

namespace report {

namespace {

int progressDelayMs = Report::ProgressDelayMs;

// The progress of one output: a modal dialog that shows only once the output
// has run for a while, with the page count and a Cancel.
class OutputProgress
{
public:
    OutputProgress(QWidget *parent, int pageCount) : m_dialog(parent)
    {
        m_dialog.setWindowTitle(EngineText::pick("Imprimindo", "Imprimiendo"));
        m_dialog.setCancelButtonText(EngineText::pick("Cancelar", "Cancelar"));
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setRange(0, pageCount);
        m_dialog.setMinimumDuration(progressDelayMs);
        m_dialog.setValue(0);
    }

    // Says whether to go on.
    bool pageDone(int done, int pageCount)
    {
        return step(EngineText::pick("Página %1 de %2", "Página %1 de %2"), done, pageCount);
    }

private:
    bool step(const QString &text, int done, int pageCount)
    {
        if (m_dialog.maximum() != pageCount)
            m_dialog.setMaximum(pageCount);
        m_dialog.setLabelText(text.arg(done).arg(pageCount));
        // Once shown, the modal dialog handles its events here: it paints and
        // sees its Cancel.
        m_dialog.setValue(done);
        return !m_dialog.wasCanceled();
    }

    QProgressDialog m_dialog;
};

void toPrinter(const PreparedReport &pages, const PrintSettings &settings, OutputProgress &progress)
{
    if (PrintDialog::printerNames().isEmpty())
        throw EInOutError(EngineText::pick("Não há impressora instalada.", "No hay ninguna impresora instalada."));

    QPrinter printer(QPrinter::HighResolution);
    if (!settings.printerName.isEmpty())
        printer.setPrinterName(settings.printerName);
    printer.setFullPage(true);
    printer.setPageLayout(pages.pageSetup.pageLayout());
    printer.setDocName(pages.pageSetup.documentName);
    printer.setCopyCount(qMax(1, settings.copies));
    QPainter painter;
    if (!painter.begin(&printer))
        throw EInOutError(
            EngineText::pick("A impressora \"%1\" não está disponível.", "La impresora \"%1\" no está disponible.")
                .arg(printer.printerName()));
    for (int i = 0; i < pages.pageCount(); ++i) {
        if (i > 0)
            printer.newPage();
        PagePainter::paint(*pages.page(i), painter);
        if (!progress.pageDone(i + 1, pages.pageCount())) {
            printer.abort();
            painter.end();
            throw EOutputCancelled(QString());
        }
    }
    painter.end();
}

// Sends pages where settings say, page range applied, telling progress.
void send(const PreparedReport &prepared, const PrintSettings &settings, OutputProgress &progress)
{
    const PreparedReport *pages = &prepared;
    PreparedReport ranged;
    if (settings.fromPage > 0 && settings.toPage >= settings.fromPage
        && (settings.fromPage > 1 || settings.toPage < prepared.pageCount())) {
        ranged = prepared.pageRange(settings.fromPage - 1, settings.toPage - 1);
        pages = &ranged;
    }
    try {
        if (settings.device != OutputDevice::Printer) {
            const auto exporter = ReportExporter::create(settings.device);
            exporter->setProgress([&progress](int done, int count) { return progress.pageDone(done, count); });
            exporter->write(*pages, settings.fileName);
            return;
        }
        toPrinter(*pages, settings, progress);
    } catch (const EOutputCancelled &) {
        // The user stopped it; the output has left no file.
    }
}

} // namespace

void Report::setProgressDelayForTests(int ms) { progressDelayMs = ms; }

Report::Report(QObject *parent) : QObject(parent) {}

Report::~Report() = default;

void Report::addPipeline(Pipeline *pipeline)
{
    if (pipeline && std::find(m_pipelines.begin(), m_pipelines.end(), pipeline) == m_pipelines.end())
        m_pipelines.push_back(pipeline);
}

PreparedReport Report::prepare() const
{
    auto tpl = std::make_shared<ReportTemplate>(m_template);
    return ReportLayout::prepare(
        tpl, m_pipelines, QDateTime::currentDateTime(),
        [running = m_running, copy = tpl.get()](bool layingOut) { *running = layingOut ? copy : nullptr; });
}

void Report::print(QWidget *parent)
{
    // The first layout pass alone gives the page count: no data is asked for
    // before the print dialog is confirmed.
    const int pageCount = ReportLayout::pageCount(m_template, m_pipelines);
    if (m_deviceType == DeviceType::Printer
        && !PrintDialog::run(parent, m_printSettings, pageCount, m_allowPrintToFile, m_allowPrintToArchive))
        return;
    // What the pages left free goes back to the system once they are gone:
    // a large report's pages are many small blocks.
    const auto giveBack = qScopeGuard([] { FreedMemory::giveBack(); });
    const PreparedReport prepared = prepare();
    if (m_deviceType == DeviceType::Printer)
        output(prepared, m_printSettings, parent);
    else
        showPreview(prepared, parent);
}

void Report::previewArchive(const QString &fileName, QWidget *parent)
{
    const auto giveBack = qScopeGuard([] { FreedMemory::giveBack(); });
    showPreview(ArchiveReader::readFile(fileName), parent);
}

void Report::showPreview(const PreparedReport &prepared, QWidget *parent)
{
    PreviewWindow preview(
        prepared, [this, &prepared](QWidget *w) { printFromPreview(prepared, w); }, parent);
    if (m_onPreviewFormCreate)
        m_onPreviewFormCreate(preview);
    preview.exec();
}

void Report::printFromPreview(const PreparedReport &prepared, QWidget *parent)
{
    // The very pages the preview shows are printed: same values, same page
    // totals, same print time.
    if (PrintDialog::run(parent, m_printSettings, prepared.pageCount(), m_allowPrintToFile, m_allowPrintToArchive))
        output(prepared, m_printSettings, parent);
}

void Report::output(const PreparedReport &prepared, const PrintSettings &settings, QWidget *parent)
{
    const auto giveBack = qScopeGuard([] { FreedMemory::giveBack(); });
    OutputProgress progress(parent, prepared.pageCount());
    send(prepared, settings, progress);
}

} // namespace report
