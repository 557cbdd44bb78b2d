/*
 * Runs a report action on a fresh host that is freed when the function returns, raising or not.
 * The action gives the header one record and the detail the requested count, loads the mapped
 * template, then opens the designer, the preview or the print path. The chart preview runs it with
 * one detail record and swallows every exception.
 */
#include "reports/ReportAction.h"

#include "comparison/KeptValues.h"
#include "platform/SuiteFolder.h"
#include "reportengine/widgets/Report.h"
#include "reports/TForm5.h"

#include <memory>

void runReportAction(const ReportSource &source, const QString &templatePath, int detailRecords, ReportEnding ending,
                     QWidget *parent)
{
    // A failed action frees its host at once; nothing uses it again.
    auto host = std::make_unique<TForm5>(source);
    host->Cabecalho().setRecordCount(1);
    host->Detalhes().setRecordCount(detailRecords);
    // r1 points into host, so it is only used while host lives, up to the function's end.
    report::Report &r1 = *host->r1();
    r1.reportTemplate().setFileName(suite::mapPath(templatePath));
    r1.reportTemplate().loadFromFile();
    switch (ending) {
    case ReportEnding::Designer: host->ppDesigner1().ShowModal(parent); break;
    case ReportEnding::Preview:
        // The device type alone decides whether print() shows the preview or the print dialog
        // first.
        r1.setDeviceType(report::DeviceType::Screen);
        r1.print(parent);
        break;
    case ReportEnding::Print:
        r1.setDeviceType(report::DeviceType::Printer);
        r1.print(parent);
        break;
    }
}

void previewChartReport(const ReportSource &source, QWidget *chartWindow) noexcept
{
    try {
        runReportAction(source, kept().chartTemplatePath, 1, ReportEnding::Preview, chartWindow);
    } catch (...) {
    }
}
