#pragma once

#include "reportengine/engine/PreparedReport.h"
#include "reportengine/engine/ReportLayout.h"
#include "reportengine/engine/ReportTemplate.h"
#include "reportengine/widgets/PrintSettings.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace report {

class Pipeline;
class PreviewWindow;

// Where the print operation of a report goes first.
enum class DeviceType {
    Screen,  // the preview, whose print button offers the print dialog
    Printer, // the print dialog, then the chosen printer or file
};

// A report component: a template, the pipelines its elements name, the device
// and the print operation. A host creates one, fills its pipelines, loads a
// template (reportTemplate().setFileName(...); loadFromFile()) and calls
// print().
class Report final : public QObject
{
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    // The report's layout ("Template"), with its file name.
    ReportTemplate &reportTemplate() { return m_template; }
    const ReportTemplate &reportTemplate() const { return m_template; }
    // The template the layout reads while a print operation lays the report
    // out: a copy of reportTemplate() made for that run, so a value callback
    // that recolours a named element changes that run's records only, never
    // the template a designer shows and saves. reportTemplate() itself when
    // no layout runs.
    ReportTemplate &runningTemplate() { return *m_running ? **m_running : m_template; }

    // Adds a data source (not owned; must outlive the print operation).
    void addPipeline(Pipeline *pipeline);
    const std::vector<Pipeline *> &pipelines() const { return m_pipelines; }

    DeviceType deviceType() const { return m_deviceType; }
    void setDeviceType(DeviceType type) { m_deviceType = type; }
    // The print dialog also offers the file devices (PDF, PNG, HTML, RTF,
    // XLSX).
    bool allowPrintToFile() const { return m_allowPrintToFile; }
    void setAllowPrintToFile(bool allow) { m_allowPrintToFile = allow; }
    // The print dialog also offers the archive device (".raf"): the prepared
    // report itself, which previewArchive() shows and prints again later.
    bool allowPrintToArchive() const { return m_allowPrintToArchive; }
    void setAllowPrintToArchive(bool allow) { m_allowPrintToArchive = allow; }

    // Called when the preview window has been created, before it shows
    // ("OnPreviewFormCreate"); a host may maximise it, for instance.
    void setOnPreviewFormCreate(std::function<void(PreviewWindow &)> handler)
    {
        m_onPreviewFormCreate = std::move(handler);
    }

    // The last print dialog choices; the preview's print button starts there.
    PrintSettings &printSettings() { return m_printSettings; }

    // The print operation. Screen: lays the report out and shows the preview
    // modally. Printer: shows the print dialog first (cancelling prints
    // nothing), then lays out and prints, page by page. An output that takes
    // a while shows its progress with a Cancel. Returns when done, having
    // given the memory of its pages back to the system. Raises what the
    // pipelines raise, EReportTooLarge when a page would hold too much, and
    // EInOutError when an output fails.
    void print(QWidget *parent = nullptr);

    // The report, paginated now, with the print date and time of this moment;
    // each page is laid out when it is first asked for (the pipelines must
    // still be there then). Raises EReportTooLarge.
    PreparedReport prepare() const;

    // Shows a report archive in the preview, from where it prints to every
    // device as the report it was made from would. Raises EArchiveLoadError
    // when the file cannot be read.
    void previewArchive(const QString &fileName, QWidget *parent = nullptr);

    // Sends pages of a prepared report where settings say (its page range
    // applied). An output that takes a while shows its progress, page by
    // page, over parent, with a Cancel that stops it and leaves no file
    // behind. Raises EInOutError when the printer or the file fails.
    static void output(const PreparedReport &prepared, const PrintSettings &settings, QWidget *parent = nullptr);

    // How long an output runs before its progress shows, milliseconds.
    static constexpr int ProgressDelayMs = 500;
    static void setProgressDelayForTests(int ms);

private:
    void printFromPreview(const PreparedReport &prepared, QWidget *parent);
    void showPreview(const PreparedReport &prepared, QWidget *parent);

    ReportTemplate m_template;
    // The running template while a page is laid out, else nullptr; shared
    // with the prepared reports, which may outlive this object.
    std::shared_ptr<ReportTemplate *> m_running = std::make_shared<ReportTemplate *>(nullptr);
    std::vector<Pipeline *> m_pipelines;
    DeviceType m_deviceType = DeviceType::Screen;
    bool m_allowPrintToFile = true;
    bool m_allowPrintToArchive = false;
    std::function<void(PreviewWindow &)> m_onPreviewFormCreate;
    PrintSettings m_printSettings;
};

} // namespace report
