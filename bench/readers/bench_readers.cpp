// Google Benchmark of the coordinate readers, pairing and grading on
// generated files of 10k, 100k and 1M points, and of the three costs that
// usually dominate such a program: cell storage, number conversion and the
// displacement text.
#include "CoordinateFileGenerator.h"

#include "comparison/CoordinateReader.h"
#include "comparison/Grading.h"
#include "comparison/PointPairing.h"
#include "comparison/ResultsTable.h"
#include "platform/Conversions.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

struct Files
{
    QString reference, survey;
};

// One generated pair per size, kept for the whole run.
const Files &filesFor(int points)
{
    // These statics live until exit, so each size is generated once and the temporary directory is
    // removed when the program ends.
    static QTemporaryDir dir;
    static std::map<int, Files> files;
    auto it = files.find(points);
    if (it == files.end()) {
        Files f{dir.filePath(QStringLiteral("ref%1.coo").arg(points)),
                dir.filePath(QStringLiteral("sur%1.coo").arg(points))};
        CoordinateFileGenerator gen;
        gen.points = points;
        // No benchmark can run without the files, so a failure to write them aborts.
        if (!gen.write(f.reference.toStdString(), f.survey.toStdString()))
            std::abort();
        it = files.emplace(points, f).first;
    }
    return it->second;
}

const QString kTolerance = QStringLiteral("0.0250");

void BM_ReadReference(benchmark::State &state)
{
    const Files &f = filesFor(int(state.range(0)));
    for (auto _ : state) {
        // A fresh table is made each iteration, so its construction and destruction are timed
        // along with the read.
        ResultsTable table;
        // Layout 1 is the generator's default, the ".coo" layout.
        readReferenceFile(table, f.reference, 1);
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadSurveyAndPair(benchmark::State &state)
{
    const Files &f = filesFor(int(state.range(0)));
    for (auto _ : state) {
        // Only the survey side is timed: the reference read and the table's destruction run with
        // the timer paused.
        state.PauseTiming();
        auto table = std::make_unique<ResultsTable>();
        readReferenceFile(*table, f.reference, 1);
        state.ResumeTiming();
        // The survey columns are cleared first, as readers_timing does before its survey read.
        table->ClearCellsFrom(ResultsTable::ColX1, 1);
        readSurveyFile(*table, f.survey, 1);
        PointPairing::deleteRowsWithoutSurveyY(*table);
        benchmark::DoNotOptimize(table->rowCount());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The whole job: reference read, survey read with pairing, deletion of the
// unpaired rows and grading.
void BM_ReadPairGrade(benchmark::State &state)
{
    rtl::setDecimalSeparator('.');
    const Files &f = filesFor(int(state.range(0)));
    for (auto _ : state) {
        // Unlike BM_ReadSurveyAndPair, everything is timed here, including the reference read and
        // the table's destruction.
        ResultsTable table;
        readReferenceFile(table, f.reference, 1);
        table.ClearCellsFrom(ResultsTable::ColX1, 1);
        readSurveyFile(table, f.survey, 1);
        PointPairing::deleteRowsWithoutSurveyY(table);
        ComputeDeformation(table, kTolerance, kTolerance, kTolerance);
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Filling rows the way the reference reader does, without the file.
void BM_CellStorage(benchmark::State &state)
{
    const std::array<std::string_view, 5> cells = {"P000001", "350000.456", "7400000.123", "800.123", "MARCO AÇO"};
    for (auto _ : state) {
        ResultsTable table;
        // Every row gets the same five cells from column 0, so only the storage cost varies with
        // the row count.
        for (int r = 1; r <= state.range(0); ++r)
            table.setCells(0, r, cells);
        benchmark::DoNotOptimize(table.storedRows());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_NumberConversion(benchmark::State &state)
{
    rtl::setDecimalSeparator('.');
    // Four coordinate-sized texts, cycled by masking with 3.
    const std::string_view texts[] = {"7400000.123", "350000.456", "800.123", "7400231.083"};
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rtl::strToFloat(texts[i++ & 3]));
    state.SetItemsProcessed(state.iterations());
}

void BM_DisplacementText(benchmark::State &state)
{
    rtl::setDecimalSeparator('.');
    // Differences of long double literals are not exact decimals. The first is near 0.023 plus the
    // binary rounding of 7.4 million, and the last is a tiny negative value.
    const long double d[] = {7400000.123L - 7400000.1L, 350000.456L - 350000.49L, 0.0125L, -1.5E-5L};
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(DisplacementText(d[i++ & 3]));
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// Runs at sizes 10000, 100000 and 1000000, and Complexity fits the times to linear growth.
BENCHMARK(BM_ReadReference)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ReadSurveyAndPair)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ReadPairGrade)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);
BENCHMARK(BM_CellStorage)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NumberConversion);
BENCHMARK(BM_DisplacementText);

BENCHMARK_MAIN();
