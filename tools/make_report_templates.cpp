// Writes the two ready report templates of examples/suite with the engine's
// own template writer: the deformation spreadsheet (the report host's built-in
// layout as it stands) and the chart report made from it (its header and
// footer, the chart picture in place of the table). Run after changing either:
//   ninja -C build make_report_templates
//   QT_QPA_PLATFORM=offscreen build/tools/make_report_templates examples/suite
#include "reportengine/engine/Band.h"
#include "reportengine/engine/LabelElement.h"
#include "reportengine/engine/PictureElement.h"
#include "reportengine/engine/TemplateWriter.h"
#include "reports/SpreadsheetLayout.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

using namespace report;

namespace {

// Everything of the header from its last double rule on is the table's
// heading; the chart report stops above it.
constexpr double ChartHeaderHeightMm = 45.0;

ReportTemplate chartReport()
{
    ReportTemplate tpl = SpreadsheetLayout::build();
    Band &header = *tpl.band(BandKind::Header);
    for (int i = header.elementCount() - 1; i >= 0; --i)
        if (header.elementAt(i)->rectMm().top() > ChartHeaderHeightMm - 1.0)
            header.takeElement(i);
    header.setHeightMm(ChartHeaderHeightMm);
    for (const auto &e : header.elements())
        if (auto *title = dynamic_cast<LabelElement *>(e.get());
            title && title->text() == QStringLiteral("PLANILHA DE DEFORMAÇÃO"))
            title->setText(QStringLiteral("GRÁFICO DE DEFORMAÇÃO"));

    // One record: the chart picture over the page's free height.
    tpl.removeBand(BandKind::Detail);
    const PageSetup &page = tpl.pageSetup();
    const double body = page.pageSizeMm().height() - page.marginsMm.top() - page.marginsMm.bottom()
                        - ChartHeaderHeightMm - SpreadsheetLayout::FooterHeightMm;
    Band &detail = tpl.addBand(BandKind::Detail, body);
    detail.setPipelineName(QStringLiteral("Detalhes"));
    auto chart = std::make_unique<PictureElement>();
    chart->setName(QStringLiteral("ppDBImage1"));
    chart->setPipelineName(QStringLiteral("Detalhes"));
    chart->setFieldName(QStringLiteral("$Gráfico Deformação"));
    chart->setRectMm(QRectF(12.7, 2.0, 260.88, body - 4.0));
    chart->setKeepAspectRatio(true);
    detail.insertElement(std::move(chart));
    return tpl;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_report_templates <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    try {
        TemplateWriter::writeFile(SpreadsheetLayout::build(),
                                  folder.filePath(QStringLiteral("planilha-deformacao.rtm")));
        TemplateWriter::writeFile(chartReport(), folder.filePath(QStringLiteral("grafico-deformacao.rtm")));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
