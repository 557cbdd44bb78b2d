/*
 * Opens the report settings dialog, runs the four report actions and answers the report host's
 * questions about the window's fields and chart picture. Each action gets the row count less one,
 * leaving out the header row 0.
 */
#include "app/TForm1.h"

#include "chart/Tvissec.h"
#include "comparison/KeptValues.h"
#include "controls/TAlignEdit.h"
#include "reports/ReportAction.h"
#include "reports/TForm3.h"

#include <QLineEdit>

void TForm1::IdentificarPadrodeRelatrios1Click()
{
    // The dialog is handed SaveSettings to call, so that it can write the settings through the
    // window.
    TForm3 dialog([this] { SaveSettings(); }, this);
    dialog.exec();
}

// The four report actions let their errors (a missing template first of all)
// reach the application-level report.

void TForm1::Planilha1Click()
{
    runReportAction(*this, kept().spreadsheetTemplatePath, m_table.rowCount() - 1, ReportEnding::Designer, this);
}

void TForm1::GrficodeDeformao1Click()
{
    runReportAction(*this, kept().chartTemplatePath, m_table.rowCount() - 1, ReportEnding::Designer, this);
}

void TForm1::VisualizarImpresso1Click()
{
    runReportAction(*this, kept().spreadsheetTemplatePath, m_table.rowCount() - 1, ReportEnding::Preview, this);
}

void TForm1::Imprimir1Click()
{
    runReportAction(*this, kept().spreadsheetTemplatePath, m_table.rowCount() - 1, ReportEnding::Print, this);
}

QString TForm1::fieldText(Field field) const
{
    switch (field) {
    case Field::Client: return Edit6()->text();
    case Field::Work: return Edit7()->text();
    case Field::Stretch: return Edit8()->text();
    case Field::ReferencePath: return Edit1()->text();
    case Field::SurveyPath: return Edit2()->text();
    case Field::ToleranceX: return edit3()->text();
    case Field::ToleranceY: return edit4()->text();
    case Field::ToleranceZ: return edit5()->text();
    }
    // Reached only by a Field value outside the listed cases, which gets empty text.
    return QString();
}

const QImage *TForm1::chartPicture() const { return ::chartPicture(); }
