// Opening and saving deformation files of 1,000,000 points: the reader and
// writer on their own, and "Abrir" / "Salvar" through the main window
// (offscreen) including the grid catching up with the table.
//
//   build/bench/deformationfile/bench_deformationfile --benchmark_min_time=1
//   build/bench/deformationfile/bench_deformationfile --ratios [--runs N]
//
// --ratios times, interleaved and N times each (5 by default), "cat FILE >
// /dev/null" against the reader opening the same file into a new table (with
// the threads it chooses, and on one thread), and
// "cp FILE COPY && sync COPY" against the writer saving the same table
// (which also syncs and renames), and prints the medians and both ratios.

#include "app/TForm1.h"
#include "common/TestSupport.h"
#include "comparison/DeformationFileReader.h"
#include "comparison/DeformationFileWriter.h"
#include "comparison/Grading.h"
#include "comparison/KeptValues.h"
#include "comparison/ResultsTable.h"
#include "ui_TForm1.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each sample table and file holds this many points; with the header row 0, a full table has
// kPoints + 1 rows.
constexpr int kPoints = 1'000'000;

// Made in main after the QApplication and reset before main returns; sampleFile and each benchmark
// put their files in it.
std::unique_ptr<TempSuiteFolder> g_folder;

// A graded table as a survey comparison leaves it.
void fillTable(ResultsTable &t, int points)
{
    t.reserveRows(points + 2);
    t.setRowCount(points + 1);
    char buf[32];
    for (int r = 1; r <= points; ++r) {
        // With r = 1 this gives x = 250000.731, y = 7400000.377 and z = 700.01; z repeats every
        // 1000 rows.
        const double x = 250000.0 + r * 0.731, y = 7400000.0 + r * 0.377, z = 700.0 + (r % 1000) * 0.01;
        auto put = [&](int c, double v) {
            // n is the length that snprintf wrote, so only the formatted digits are stored.
            const int n = std::snprintf(buf, sizeof buf, "%.3f", v);
            t.setCell(c, r, std::string_view(buf, size_t(n)));
        };
        t.setCell(0, r, "P-" + std::to_string(r));
        put(1, x);
        put(2, y);
        put(3, z);
        // Every seventh row (r % 7 == 0) gets a description with non-ASCII letters, the rest
        // "PILAR".
        t.setCell(4, r, r % 7 ? "PILAR" : "Fundação");
        put(5, x + 0.004);
        put(6, y - 0.031);
        put(7, z);
        t.setCell(8, r, r % 7 ? "PILAR" : "Fundação");
        // The differences and statuses are the same fixed texts for every row rather than
        // computed.
        t.setCell(9, r, "-0.00400");
        t.setCell(10, r, "0.03100");
        t.setCell(11, r, "0.00000");
        t.setCell(12, r, "OK");
        t.setCell(13, r, "REPROVADO");
        t.setCell(14, r, "OK");
        // The status colors follow the texts: green for "OK", red otherwise.
        for (int c = 12; c < 15; ++c)
            t.setFontCellColor(c, r, t.cell(c, r) == "OK" ? kStatusGreen : kStatusRed);
    }
}

const DeformationFileHeader kHeader{QStringLiteral("/obra/ref.coo"), QStringLiteral("/obra/lev.coo"),
                                    QStringLiteral("0.0250"),        QStringLiteral("0.0250"),
                                    QStringLiteral("0.0250"),        QStringLiteral("Construtora"),
                                    QStringLiteral("Ponte"),         QStringLiteral("Trecho 1")};

const QString &sampleFile()
{
    // The static initializer writes the million-point file on the first call only, and every later
    // call reuses it; g_folder must exist by then.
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
        // Making and freeing the table are left out of the timing, so only the reading is
        // measured.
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
    // Throughput is the number of iterations times the file's size.
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void BM_WriteDeformationFile(benchmark::State &state)
{
    ResultsTable t;
    fillTable(t, kPoints);
    const QString path = g_folder->file(QStringLiteral("saved.dff"));
    // Every iteration writes over the same path.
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
        // A new window for each iteration, shown and settled by processEvents before the timing
        // resumes.
        auto w = std::make_unique<TForm1>();
        w->resize(1200, 700);
        w->show();
        QApplication::processEvents();
        // Queues the answer that Abrir2Click's open dialog is given: accepted, with the sample
        // path.
        dialogs.fileAnswers.push_back({true, path});
        state.ResumeTiming();

        w->Abrir2Click();
        // Timed too, so the grid catching up with the loaded table counts.
        QApplication::processEvents();

        state.PauseTiming();
        // A full read leaves the header row plus kPoints rows, and no error recorded.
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
    // With a current file name set, Salvar1Click saves without asking, and the one window serves
    // every iteration.
    kept().currentDeformationFile = g_folder->file(QStringLiteral("salvar.dff"));
    for (auto _ : state)
        w.Salvar1Click();
    if (!errors.entries.isEmpty())
        state.SkipWithError("the file was not saved");
}

double secondsOf(const std::function<void()> &f)
{
    // Wall time, measured with the steady clock.
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // {4, 1, 3, 2} sorts to 1, 2, 3, 4, and the median is (2 + 3) / 2 = 2.5; an odd count takes
    // the middle value.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void shell(const QString &command)
{
    // Any non-zero status ends the whole program with exit status 1.
    if (std::system(command.toLocal8Bit().constData()) != 0) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(command));
        std::exit(1);
    }
}

int printRatios(int runs)
{
    const QString &path = sampleFile();
    const QString copy = g_folder->file(QStringLiteral("copy.dff"));
    const QString saved = g_folder->file(QStringLiteral("saved.dff"));
    // Single quotes keep a path with spaces as one word for the shell.
    auto quoted = [](const QString &p) { return QLatin1Char('\'') + p + QLatin1Char('\''); };
    std::vector<double> cat, open, openOne, cp, save;
    auto table = std::make_unique<ResultsTable>();
    DeformationFileHeader header;
    {
        DeformationFileReader reader(path);
        reader.readHeader(header);
        // Read once; every save run writes this table and header.
        reader.readPoints(*table);
    }
    for (int i = 0; i < runs; ++i) {
        // cat reads the whole file and throws it away, the baseline for opening.
        cat.push_back(secondsOf([&] { shell(QStringLiteral("cat %1 > /dev/null").arg(quoted(path))); }));
        auto fresh = std::make_unique<ResultsTable>();
        open.push_back(secondsOf([&] {
            DeformationFileHeader h;
            DeformationFileReader reader(path);
            reader.readHeader(h);
            reader.readPoints(*fresh);
        }));
        if (fresh->rowCount() != kPoints + 1)
            std::exit(1);
        fresh = std::make_unique<ResultsTable>();
        openOne.push_back(secondsOf([&] {
            DeformationFileHeader h;
            DeformationFileReader reader(path);
            reader.readHeader(h);
            // Held to one worker, for the single-thread time.
            reader.setWorkers(1);
            reader.readPoints(*fresh);
        }));
        if (fresh->rowCount() != kPoints + 1)
            std::exit(1);
        fresh.reset();
        // The copy is removed first, so cp creates a new file, as the save that follows does.
        QFile::remove(copy);
        cp.push_back(secondsOf([&] { shell(QStringLiteral("cp %1 %2 && sync %2").arg(quoted(path), quoted(copy))); }));
        QFile::remove(saved); // as cp, onto no old file
        // clock() counts the process's processor time, printed beside the wall time of the save.
        const std::clock_t cpu0 = std::clock();
        save.push_back(secondsOf([&] { DeformationFileWriter::write(saved, header, *table); }));
        const double saveCpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
        std::printf("run %d: cat %.3f s, open %.3f s (one thread %.3f s), cp+sync %.3f s, save %.3f s (%.3f s of it on "
                    "the processor)\n",
                    i + 1, cat.back(), open.back(), openOne.back(), cp.back(), save.back(), saveCpu);
        std::fflush(stdout);
    }
    std::printf("median: cat %.3f s, open %.3f s (one thread %.3f s), cp+sync %.3f s, save %.3f s (%lld bytes, %d "
                "points)\n",
                median(cat), median(open), median(openOne), median(cp), median(save),
                static_cast<long long>(QFile(path).size()), kPoints);
    // Ratios of medians: an open of 0.9 s against a cat of 0.3 s prints 3.00.
    std::printf("ratio open / cat: %.2f (one thread %.2f)\nratio save / (cp + sync): %.2f\n",
                median(open) / median(cat), median(openOne) / median(cat), median(save) / median(cp));
    return 0;
}

} // namespace

BENCHMARK(BM_ReadDeformationFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WriteDeformationFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AbrirThroughTheWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SalvarThroughTheWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    // Set before the QApplication is made, so that no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_folder = std::make_unique<TempSuiteFolder>();
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--ratios") == 0) {
            // --runs counts only right after --ratios: "--ratios --runs 3" gives 3 runs, and no
            // --runs gives 5. A 0 or a non-number (atoi gives 0) becomes 1 through max.
            const int runs = i + 2 < argc && std::strcmp(argv[i + 1], "--runs") == 0 ? std::atoi(argv[i + 2]) : 5;
            const int rc = printRatios(std::max(1, runs));
            // The folder and its files go before the application does.
            g_folder.reset();
            return rc;
        }
    // The benchmark flags are read only when --ratios is absent.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_folder.reset();
    return 0;
}
