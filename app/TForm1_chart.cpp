#include "app/TForm1.h"

#include "chart/Tvissec.h"
#include "reports/ReportAction.h"

#include <memory>

void TForm1::Button3Click()
{
    const auto window = std::make_unique<Tvissec>(m_table, this);
    window->setChartReportPreview([this](QWidget *chartWindow) { previewChartReport(*this, chartWindow); });
    window->InitVerticalScale();
    window->exec();
}

// The menu opens the chart also while the chart button is disabled.
void TForm1::GerarGrfico1Click() { Button3Click(); }
