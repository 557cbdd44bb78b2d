#pragma once

#include <QString>

class QWidget;
class ReportSource;

// How a report action ends once its template is loaded.
enum class ReportEnding {
    Designer, // the end-user designer, modally
    Preview,  // device "Screen": the preview, modally
    Print,    // device "Printer": the print dialog, then the printer or file
};

// The report actions' shared run: a fresh report host reading source, its
// record counts, the template loaded from templatePath, then the ending; the host is freed
// afterwards. detailRecords: the Detalhes record count. templatePath as kept
// (a path under the suite's home-platform folder is mapped to the suite
// folder). Raises ETemplateLoadError "File not found: <path>" for an empty
// or missing template, and whatever the ending raises.
void runReportAction(const ReportSource &source, const QString &templatePath, int detailRecords, ReportEnding ending,
                     QWidget *parent);

// The chart window's "Imprimir Gráfico": previews the chart report over one
// Detalhes record, with the open chart's picture. Never raises: any failure
// ends it without a word, and the chart window stays as it was.
void previewChartReport(const ReportSource &source, QWidget *chartWindow) noexcept;
