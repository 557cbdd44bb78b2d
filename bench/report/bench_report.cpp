// Report engine speed: laying out the deformation spreadsheet over 10,000
// detail records and writing it to PDF; the preview's first page picture.

#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PdfExporter.h"
#include "reportengine/engine/ReportLayout.h"
#include "report_common/SampleReport.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace report;

static void BM_Layout(benchmark::State &state)
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(int(state.range(0)), &tpl);
    for (auto _ : state) {
        PreparedReport out = ReportLayout::prepare(tpl, data.pipelines());
        benchmark::DoNotOptimize(out.pages.data());
    }
}
BENCHMARK(BM_Layout)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_LayoutAndPdf(benchmark::State &state)
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(int(state.range(0)), &tpl);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.pdf"));
    for (auto _ : state) {
        const PreparedReport out = ReportLayout::prepare(tpl, data.pipelines());
        PdfExporter().write(out, file);
        state.counters["pages"] = out.pageCount();
    }
}
BENCHMARK(BM_LayoutAndPdf)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the preview draws before it shows: one page at screen resolution.
static void BM_PreviewFirstPage(benchmark::State &state)
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(10000, &tpl);
    const PreparedReport out = ReportLayout::prepare(tpl, data.pipelines());
    for (auto _ : state) {
        QImage page = PagePainter::render(out, 0, 96);
        benchmark::DoNotOptimize(page.bits());
    }
}
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
