// Grading a million rows, and its two hot spots: reading coordinates and
// writing displacements.

#include "comparison/FormatField.h"
#include "comparison/Grading.h"
#include "comparison/ResultsTable.h"
#include "platform/Conversions.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Row count for the grading benchmark: one million data rows, passed to it as its argument.
constexpr int kRows = 1000000;

// Coordinates as survey files hold them: metres with 3 or 4 decimals,
// UTM-sized X and Y, the survey a few millimetres off the reference.
std::vector<std::string> coordinateTexts(int count, std::uint64_t seed)
{
    // The seed is fixed, so each call with the same count and seed yields the same texts, and runs
    // compare like with like.
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> x(7400000, 7500000), y(250000, 350000), z(0, 900);
    std::vector<std::string> out;
    out.reserve(size_t(count));
    char buf[32];
    for (int i = 0; i < count; ++i) {
        // The index picks the axis and its parity picks the decimals, so the pattern repeats every
        // six: i=0 gives X with 4 decimals, i=1 Y with 3, i=2 Z with 4, i=3 X with 3, and so on.
        const double v = i % 3 == 0 ? x(rng) : i % 3 == 1 ? y(rng) : z(rng);
        std::snprintf(buf, sizeof buf, i % 2 ? "%.3f" : "%.4f", v);
        out.emplace_back(buf);
    }
    return out;
}

// Fills rows 1..rows with a name, reference X/Y/Z, survey X/Y/Z and descriptions; row 0 is left
// unfilled, hence rows + 1. Each survey axis is the reference plus up to 4 cm either way, so
// against the 0.0250 tolerance about 0.05/0.08 of the axes, roughly 62%, fall within it.
void fillTable(ResultsTable &table, int rows)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> x(7400000, 7500000), y(250000, 350000), z(0, 900), move(-0.04, 0.04);
    table.reserveRows(rows + 1);
    table.setRowCount(rows + 1);
    char buf[32];
    for (int r = 1; r <= rows; ++r) {
        const double ref[3] = {x(rng), y(rng), z(rng)};
        std::snprintf(buf, sizeof buf, "P%d", r);
        table.setCell(ResultsTable::ColPoint, r, buf);
        for (int a = 0; a < 3; ++a) {
            std::snprintf(buf, sizeof buf, "%.4f", ref[a]);
            table.setCell(ResultsTable::ColX0 + a, r, buf);
            std::snprintf(buf, sizeof buf, "%.4f", ref[a] + move(rng));
            table.setCell(ResultsTable::ColX1 + a, r, buf);
        }
        table.setCell(ResultsTable::ColDesc0, r, "MARCO");
        table.setCell(ResultsTable::ColDesc1, r, "MARCO");
    }
}

void BM_ComputeDeformation(benchmark::State &state)
{
    rtl::setDecimalSeparator('.');
    const int rows = int(state.range(0));
    ResultsTable table;
    fillTable(table, rows);
    const QString tol = QStringLiteral("0.0250");
    for (auto _ : state) {
        state.PauseTiming();
        // The clear runs with the timer paused, so every timed call grades the same table from
        // empty result columns and not from the previous iteration's output.
        table.ClearCellsFrom(ResultsTable::ColDX, 1); // as a survey read leaves them
        state.ResumeTiming();
        ComputeDeformation(table, tol, tol, tol);
    }
    // Throughput counts one item per graded row.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ComputeDeformation)->Arg(kRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StrToFloat(benchmark::State &state)
{
    const std::vector<std::string> texts = coordinateTexts(4096, 1);
    size_t i = 0;
    for (auto _ : state) {
        long double v;
        // Masking with 4095 cycles through the 4096 texts without a bounds test. v is also passed
        // to DoNotOptimize, so the conversion cannot be dropped.
        benchmark::DoNotOptimize(rtl::tryStrToFloat(texts[i++ & 4095], v));
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_StrToFloat);

// 4096 displacements of a few centimetres, as surveys give them (metres).
std::vector<long double> sampleDisplacements()
{
    std::vector<long double> d;
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> move(-0.04, 0.04);
    for (const std::string &t : coordinateTexts(4096, 2))
        d.push_back(rtl::strToFloat(t) - (rtl::strToFloat(t) + (long double)move(rng)));
    return d;
}

void BM_DisplacementText(benchmark::State &state)
{
    const std::vector<long double> d = sampleDisplacements();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(DisplacementText(d[i++ & 4095]));
}
BENCHMARK(BM_DisplacementText);

// The same text through the literal road: 15-digit text, then FormatField.
void BM_DisplacementTextThroughText(benchmark::State &state)
{
    // The seeds are the same as in BM_DisplacementText, so both paths format exactly the same 4096
    // values.
    const std::vector<long double> d = sampleDisplacements();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatField(FloatToText15(d[i++ & 4095]), 15, 0, 5));
}
BENCHMARK(BM_DisplacementTextThroughText);

} // namespace

BENCHMARK_MAIN();
