// Report engine speed: laying out the deformation spreadsheet over 10,000
// detail records and writing it to PDF; the preview's first page picture.
// After the benchmarks, the same table is drawn by reportlab's canvas
// (reportlab_table.py beside this file) in the same run, and the ratio of
// the two times and the two file sizes are printed.
//
//     bench_report [--keep DIR] [benchmark options]
//
// --keep DIR leaves both PDFs in DIR for a look.

#include "report_common/SampleReport.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PdfExporter.h"
#include "reportengine/engine/ReportLayout.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace report;

namespace {

constexpr int Records = 10000;

void BM_Layout(benchmark::State &state)
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(int(state.range(0)), &tpl);
    for (auto _ : state) {
        const PreparedReport out = ReportLayout::prepare(tpl, data.pipelines());
        for (int i = 0; i < out.pageCount(); ++i)
            benchmark::DoNotOptimize(out.page(i)->primitives.data());
    }
}
BENCHMARK(BM_Layout)->Arg(Records)->Unit(benchmark::kMillisecond);

void BM_LayoutAndPdf(benchmark::State &state)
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
BENCHMARK(BM_LayoutAndPdf)->Arg(Records)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the preview draws before it shows: one page at screen resolution.
void BM_PreviewFirstPage(benchmark::State &state)
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(Records, &tpl);
    const PreparedReport out = ReportLayout::prepare(tpl, data.pipelines());
    for (auto _ : state) {
        QImage page = PagePainter::render(out, 0, 96);
        benchmark::DoNotOptimize(page.bits());
    }
}
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond);

// Best of runs: the machine is shared, and the least disturbed run is the
// one that says most about the code.
double engineSeconds(const QString &pdf, int runs)
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(Records, &tpl);
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const PreparedReport out =
            ReportLayout::prepare(tpl, data.pipelines(), QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7)));
        PdfExporter().write(out, pdf);
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// reportlab's best of runs, from its own clock (interpreter start-up left
// out), or a negative value when python3-reportlab is missing.
double reportlabSeconds(const QString &pdf, int runs, QString &why)
{
    // Debian's interpreter first: that is where python3-reportlab installs.
    QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo(python).isExecutable())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        why = QStringLiteral("no python3");
        return -1;
    }
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("from reportlab.pdfgen import canvas")});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
        why = QStringLiteral("python3-reportlab is not installed");
        return -1;
    }
    const QString script = QStringLiteral(TARVELO_BENCH_REPORT_DIR "/reportlab_table.py");
    QProcess p;
    p.start(python, {script, QStringLiteral("--records"), QString::number(Records), QStringLiteral("--out"), pdf,
                     QStringLiteral("--repeat"), QString::number(runs)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        why = QStringLiteral("the reportlab script failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return -1;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("seconds ([0-9.]+)")).match(out);
    if (!m.hasMatch()) {
        why = QStringLiteral("the reportlab script printed no time");
        return -1;
    }
    return m.captured(1).toDouble();
}

void compareWithReportlab(const QString &keepDir)
{
    QTemporaryDir tmp;
    const QString dir = keepDir.isEmpty() ? tmp.path() : keepDir;
    const QString ours = dir + QStringLiteral("/engine.pdf");
    const QString theirs = dir + QStringLiteral("/reportlab.pdf");
    constexpr int Runs = 3;
    const double engine = engineSeconds(ours, Runs);
    std::printf("\nengine   : %d records, layout and PDF, best of %d: %.3f s, %lld bytes\n", Records, Runs, engine,
                QFileInfo(ours).size());
    QString why;
    const double peer = reportlabSeconds(theirs, Runs, why);
    if (peer < 0) {
        std::printf("reportlab: comparison skipped: %s\n", qPrintable(why));
        return;
    }
    std::printf("reportlab: same table with the canvas, best of %d: %.3f s, %lld bytes\n", Runs, peer,
                QFileInfo(theirs).size());
    std::printf("ratio    : engine %.2f times faster; file %.2f of reportlab's size\n", peer / engine,
                double(QFileInfo(ours).size()) / double(QFileInfo(theirs).size()));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QString keep;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--keep") {
            keep = QString::fromLocal8Bit(argv[i + 1]);
            for (int j = i; j + 2 <= argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    compareWithReportlab(keep);
    return 0;
}
