#pragma once

#include <QRect>
#include <QString>

class QWidget;
namespace report {
class Report;
}

// The end-user report designer component of a report host: the designer
// window's settings and its modal opening on the host's report.
class ReportDesignerComponent final
{
public:
    explicit ReportDesignerComponent(report::Report *report) : m_report(report) {}

    report::Report *Report() const { return m_report; }

    QString Caption;
    // Window size and place in pixels; with CentredOnScreen the place only
    // applies where the screen cannot centre it.
    QRect Geometry;
    bool CentredOnScreen = false;

    // Opens the designer on the report's loaded layout and returns when the
    // designer window closes.
    void ShowModal(QWidget *parent = nullptr);

private:
    report::Report *m_report;
};

// Opens the engine's designer window with the component's settings.
void openReportDesigner(report::Report &report, const ReportDesignerComponent &settings, QWidget *parent);
