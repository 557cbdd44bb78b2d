#pragma once

#include "reportengine/engine/PreparedReport.h"
#include "reportengine/engine/ReportTemplate.h"
#include "reportengine/widgets/PrintSettings.h"

#include <QDateTime>
#include <QObject>
#include <functional>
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

    // Adds a data source (not owned; must outlive the print operation).
    void addPipeline(Pipeline *pipeline);
    const std::vector<Pipeline *> &pipelines() const { return m_pipelines; }

    DeviceType deviceType() const { return m_deviceType; }
    void setDeviceType(DeviceType type) { m_deviceType = type; }
    // The print dialog also offers the file devices (PDF, PNG, HTML, RTF,
    // XLSX).
    bool allowPrintToFile() const { return m_allowPrintToFile; }
    void setAllowPrintToFile(bool allow) { m_allowPrintToFile = allow; }
    // Kept for hosts that set it; the engine has no archive device.
    bool allowPrintToArchive() const { return m_allowPrintToArchive; }
    void setAllowPrintToArchive(bool allow) { m_allowPrintToArchive = allow; }

    // Called when the preview window has been created, before it shows
    // ("OnPreviewFormCreate"); a host may maximise it, for instance.
    void setOnPreviewFormCreate(std::function<void(PreviewWindow &)> handler) { m_onPreviewFormCreate = std::move(handler); }

    // The last print dialog choices; the preview's print button starts there.
    PrintSettings &printSettings() { return m_printSettings; }

    // The print operation. Screen: lays the report out and shows the preview
    // modally. Printer: shows the print dialog first (cancelling prints
    // nothing), then lays out and prints. Returns when done. Raises what the
    // pipelines raise, and EInOutError when an output fails.
    void print(QWidget *parent = nullptr);

    // Lays the report out now, with the print date and time of this moment.
    PreparedReport prepare() const;

    // Sends pages of a prepared report where settings say (its page range
    // applied). Raises EInOutError when the printer or the file fails.
    static void output(const PreparedReport &prepared, const PrintSettings &settings);

private:
    void printFromPreview(const PreparedReport &prepared, QWidget *parent);

    ReportTemplate m_template;
    std::vector<Pipeline *> m_pipelines;
    DeviceType m_deviceType = DeviceType::Screen;
    bool m_allowPrintToFile = true;
    bool m_allowPrintToArchive = false;
    std::function<void(PreviewWindow &)> m_onPreviewFormCreate;
    PrintSettings m_printSettings;
};

} // namespace report
