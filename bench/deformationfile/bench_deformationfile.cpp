// Opening and saving deformation files of 1,000,000 points: the reader and
// writer on their own, and "Abrir" / "Salvar" through the main window
// (offscreen) including the grid catching up with the table.
//
//   build/bench/deformationfile/bench_deformationfile --benchmark_min_time=1

#include "app/TForm1.h"
#include "comparison/DeformationFileReader.h"
#include "comparison/DeformationFileWriter.h"
#include "comparison/Grading.h"
#include "comparison/KeptValues.h"
#include "comparison/ResultsTable.h"
#include "common/TestSupport.h"
#include "ui_TForm1.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

constexpr int kPoints = 1'000'000;

std::unique_ptr<TempSuiteFolder> g_folder;

// A graded table as a survey comparison leaves it.
void fillTable(ResultsTable &t, int points)
{
    t.reserveRows(points + 2);
    t.setRowCount(points + 1);
    char buf[32];
    for (int r = 1; r <= points; ++r) {
        const double x = 250000.0 + r * 0.731, y = 7400000.0 + r * 0.377, z = 700.0 + (r % 1000) * 0.01;
        auto put = [&](int c, double v) {
            const int n = std::snprintf(buf, sizeof buf, "%.3f", v);
            t.setCell(c, r, std::string_view(buf, size_t(n)));
        };
        t.setCell(0, r, "P-" + std::to_string(r));
        put(1, x); put(2, y); put(3, z);
        t.setCell(4, r, r % 7 ? "PILAR" : "Fundação");
        put(5, x + 0.004); put(6, y - 0.031); put(7, z);
        t.setCell(8, r, r % 7 ? "PILAR" : "Fundação");
        t.setCell(9, r, "-0.00400");
        t.setCell(10, r, "0.03100");
        t.setCell(11, r, "0.00000");
        t.setCell(12, r, "OK");
        t.setCell(13, r, "REPROVADO");
        t.setCell(14, r, "OK");
        for (int c = 12; c < 15; ++c)
            t.setFontCellColor(c, r, t.cell(c, r) == "OK" ? kStatusGreen : kStatusRed);
    }
}

const DeformationFileHeader kHeader{QStringLiteral("/obra/ref.coo"), QStringLiteral("/obra/lev.coo"),
                                    QStringLiteral("0.0250"), QStringLiteral("0.0250"), QStringLiteral("0.0250"),
                                    QStringLiteral("Construtora"), QStringLiteral("Ponte"), QStringLiteral("Trecho 1")};

const QString &sampleFile()
{
    static const QString path = [] {
        const QString p = g_folder->file(QStringLiteral("million.dff"));
        ResultsTable t;
        fillTable(t, kPoints);
        DeformationFileWriter::write(p, kHeader, t);
        return p;
    }();
    return path;
}

void BM_ReadDeformationFile(benchmark::State &state)
{
    const QString &path = sampleFile();
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<ResultsTable>();
        state.ResumeTiming();
        DeformationFileHeader h;
        DeformationFileReader reader(path);
        reader.readHeader(h);
        reader.readPoints(*t);
        benchmark::DoNotOptimize(t->rowCount());
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void BM_WriteDeformationFile(benchmark::State &state)
{
    ResultsTable t;
    fillTable(t, kPoints);
    const QString path = g_folder->file(QStringLiteral("saved.dff"));
    for (auto _ : state)
        DeformationFileWriter::write(path, kHeader, t);
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void BM_AbrirThroughTheWindow(benchmark::State &state)
{
    const QString &path = sampleFile();
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    for (auto _ : state) {
        // A window just shown, as at the first "Abrir" of a run.
        state.PauseTiming();
        auto w = std::make_unique<TForm1>();
        w->resize(1200, 700);
        w->show();
        QApplication::processEvents();
        dialogs.fileAnswers.push_back({true, path});
        state.ResumeTiming();

        w->Abrir2Click();
        QApplication::processEvents();

        state.PauseTiming();
        if (w->table().rowCount() != kPoints + 1 || !errors.entries.isEmpty())
            state.SkipWithError("the file did not open");
        w.reset();
        state.ResumeTiming();
    }
}

void BM_SalvarThroughTheWindow(benchmark::State &state)
{
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    TForm1 w;
    fillTable(w.table(), kPoints);
    kept().currentDeformationFile = g_folder->file(QStringLiteral("salvar.dff"));
    for (auto _ : state)
        w.Salvar1Click();
    if (!errors.entries.isEmpty())
        state.SkipWithError("the file was not saved");
}

} // namespace

BENCHMARK(BM_ReadDeformationFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WriteDeformationFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AbrirThroughTheWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SalvarThroughTheWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_folder = std::make_unique<TempSuiteFolder>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_folder.reset();
    return 0;
}
