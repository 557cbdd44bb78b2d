#include "comparison/Grading.h"

#include "comparison/Dictionary.h"
#include "comparison/FormatField.h"
#include "comparison/ResultsTable.h"
#include "comparison/WorkRounds.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr int kDisplacementWidth = 15;
constexpr int kDisplacementDecimals = 5;

// Reading order of a row: X0, X1, Y0, Y1, Z0, Z1.
constexpr int kReadOrder[6] = {ResultsTable::ColX0, ResultsTable::ColX1, ResultsTable::ColY0,
                               ResultsTable::ColY1, ResultsTable::ColZ0, ResultsTable::ColZ1};

// What grading writes into one row, made before anything of it is written.
struct GradedRow
{
    char text[3][kDisplacementWidth + 1];
    unsigned char length[3];
    bool pass[3];
};

// Reads the six coordinates of row r and grades it; false at the first text
// that is not a number, with nothing made.
bool gradeRow(const ResultsTable &table, int r, const long double tolerance[3], GradedRow &out)
{
    long double v[6];
    for (int i = 0; i < 6; ++i)
        if (!rtl::tryStrToFloat(table.cell(kReadOrder[i], r), v[i]))
            return false;
    for (int a = 0; a < 3; ++a) {
        const long double d = v[2 * a] - v[2 * a + 1];
        const std::string t = DisplacementText(d);
        std::memcpy(out.text[a], t.data(), t.size());
        out.length[a] = static_cast<unsigned char>(t.size());
        out.pass[a] = WithinTolerance(tolerance[a], d);
    }
    return true;
}

template<class Writer>
void writeRow(Writer &writer, int r, const GradedRow &g, std::string_view ok, std::string_view failed)
{
    // Columns 9 to 14 are next to each other: one write for the row.
    const std::array<std::string_view, 6> cells = {std::string_view(g.text[0], g.length[0]),
                                                   std::string_view(g.text[1], g.length[1]),
                                                   std::string_view(g.text[2], g.length[2]),
                                                   g.pass[0] ? ok : failed,
                                                   g.pass[1] ? ok : failed,
                                                   g.pass[2] ? ok : failed};
    writer.setCells(ResultsTable::ColDX, r, cells);
    for (int a = 0; a < 3; ++a)
        writer.setFontCellColor(ResultsTable::ColSitX + a, r, g.pass[a] ? kStatusGreen : kStatusRed);
}

// Raises the conversion error of the first text of row r that is not a number.
[[noreturn]] void raiseRowError(const ResultsTable &table, int r)
{
    for (const int c : kReadOrder)
        rtl::strToFloat(table.cell(c, r));
    throw EConvertError(QStringLiteral("grading row %1").arg(r)); // unreachable: the row failed to read
}

// Rows are graded in windows: the threads grade a window's rows side by side,
// a few hundred rows a part (each part stopping at its first unreadable
// row), then write them up to the first unreadable row, where the row-by-row
// error is raised.
constexpr int kWindowRows = 1 << 16;
constexpr int kPartRows = 512;
// About a millisecond of grading a thread: well above what starting one costs.
constexpr int kRowsPerThread = 2048;

unsigned threadCount(int rows)
{
    return unsigned(std::clamp(rows / kRowsPerThread, 1, int(WorkRounds::machineThreads())));
}

} // namespace

GradingWindows gradingWindows(int dataRows)
{
    const std::int64_t n = dataRows;
    const std::int64_t count = (n + kWindowRows - 1) / kWindowRows;
    return {int(count), int((n + count - 1) / count)};
}

std::string DisplacementText(long double d)
{
    return FormatFloatField15(d, kDisplacementWidth, 0, kDisplacementDecimals);
}

void ComputeDeformation(ResultsTable &table, const QString &toleranceX, const QString &toleranceY,
                        const QString &toleranceZ, const WorkProgress &progress)
{
    const long double tolerance[3] = {rtl::strToFloat(toleranceX), rtl::strToFloat(toleranceY),
                                      rtl::strToFloat(toleranceZ)};
    const int n = table.rowCount() - 1;
    if (n <= 0)
        return;
    const std::string ok = TranslateText(QStringLiteral("OK")).toStdString();
    const std::string failed = TranslateText(QStringLiteral("REPROVADO")).toStdString();

    // Windows of equal size, so that the last is not left to a few threads.
    const int windowRows = gradingWindows(n).rows;
    std::vector<GradedRow> graded(static_cast<size_t>(windowRows));
    table.storeRows(n + 1);
    // One writer a thread, kept over the windows: the table takes their rows'
    // texts over, and tells its listener once, when they are destroyed.
    std::vector<std::unique_ptr<ResultsTable::RowWriter>> writers;
    // Destroyed first: its threads use what is above.
    WorkRounds rounds(threadCount(windowRows) - 1);
    for (unsigned t = 0; t < rounds.threads(); ++t)
        writers.push_back(
            std::make_unique<ResultsTable::RowWriter>(table, std::initializer_list<quint32>{kStatusGreen, kStatusRed}));
    std::vector<int> firstBad;
    for (int first = 1, count = 0; first <= n; first += count) {
        count = std::min(windowRows, n - first + 1);
        const unsigned parts = unsigned((count + kPartRows - 1) / kPartRows);
        auto partBegin = [&](unsigned p) { return first + std::min(count, int(p) * kPartRows); };
        firstBad.assign(parts, first + count); // per part, first + count: none
        rounds.run(parts, [&](unsigned p, unsigned) {
            for (int r = partBegin(p), end = partBegin(p + 1); r < end; ++r)
                if (!gradeRow(table, r, tolerance, graded[size_t(r - first)])) {
                    firstBad[p] = r;
                    return;
                }
        });
        const int bad = *std::min_element(firstBad.begin(), firstBad.end());
        rounds.run(parts, [&](unsigned p, unsigned thread) {
            for (int r = partBegin(p), end = std::min(partBegin(p + 1), bad); r < end; ++r)
                writeRow(*writers[thread], r, graded[size_t(r - first)], ok, failed);
        });
        if (bad < first + count) {
            writers.clear();
            raiseRowError(table, bad);
        }
        if (progress)
            progress(double(first + count - 1) / double(n));
    }
}
