#include "app/TForm1.h"

#include "comparison/KeptValues.h"
#include "reports/ReportAction.h"
#include "reports/TForm3.h"

void TForm1::IdentificarPadrodeRelatrios1Click()
{
    TForm3 dialog(this);
    dialog.exec();
}

// The four report actions let their errors (a missing template first of all)
// reach the application-level report.

void TForm1::Planilha1Click()
{
    runReportAction(kept().spreadsheetTemplatePath, m_table.rowCount() - 1, ReportEnding::Designer, this);
}

void TForm1::GrficodeDeformao1Click()
{
    runReportAction(kept().chartTemplatePath, m_table.rowCount() - 1, ReportEnding::Designer, this);
}

void TForm1::VisualizarImpresso1Click()
{
    runReportAction(kept().spreadsheetTemplatePath, m_table.rowCount() - 1, ReportEnding::Preview, this);
}

void TForm1::Imprimir1Click()
{
    runReportAction(kept().spreadsheetTemplatePath, m_table.rowCount() - 1, ReportEnding::Print, this);
}
