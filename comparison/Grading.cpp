#include "comparison/Grading.h"

#include "comparison/Dictionary.h"
#include "comparison/FormatField.h"
#include "comparison/ResultsTable.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>
#include <thread>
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

// Runs slice(0) to slice(workers - 1) side by side. A worker that cannot be
// started leaves its slice to this thread; the workers started are joined
// whatever happens.
template<class Slice>
void runSlices(int workers, Slice &&slice)
{
    std::vector<std::jthread> threads;
    int w = 1;
    try {
        threads.reserve(size_t(workers) - 1);
        for (; w < workers; ++w)
            threads.emplace_back(slice, w);
    } catch (const std::exception &) {
    }
    for (; w < workers; ++w)
        slice(w);
    slice(0);
}

// Raises the conversion error of the first text of row r that is not a number.
[[noreturn]] void raiseRowError(const ResultsTable &table, int r)
{
    for (const int c : kReadOrder)
        rtl::strToFloat(table.cell(c, r));
    throw EConvertError(QStringLiteral("grading row %1").arg(r)); // unreachable: the row failed to read
}

// Rows are graded in windows: the workers grade a window's rows side by side
// (each stopping at its first unreadable row), then the window is written in
// order up to the first unreadable row, where the row-by-row error is raised.
constexpr int kWindowRows = 1 << 16;
// About a millisecond of grading: well above what starting a thread costs.
constexpr int kRowsPerWorker = 2048;

int workerCount(int rows)
{
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(rows / kRowsPerWorker, 1, std::min(cores, 8));
}

} // namespace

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

    // Windows of equal size, so that the last is not left to a few workers.
    const int windows = (n + kWindowRows - 1) / kWindowRows;
    const int windowRows = (n + windows - 1) / windows;
    std::vector<GradedRow> graded(static_cast<size_t>(windowRows));
    // One writer a slice, kept over the windows: the table takes their rows'
    // texts over, and tells its listener once, when they are destroyed.
    std::vector<std::unique_ptr<ResultsTable::RowWriter>> writers;
    for (int w = workerCount(windowRows); w > 0; --w)
        writers.push_back(
            std::make_unique<ResultsTable::RowWriter>(table, std::initializer_list<quint32>{kStatusGreen, kStatusRed}));
    table.storeRows(n + 1);
    for (int first = 1; first <= n; first += windowRows) {
        const int count = std::min(windowRows, n - first + 1);
        const int workers = workerCount(count);
        auto sliceBegin = [&](int w) { return first + int(std::int64_t(count) * w / workers); };
        std::vector<int> firstBad(size_t(workers), first + count); // per worker, first + count: none
        std::vector<std::exception_ptr> failure(static_cast<size_t>(workers));
        runSlices(workers, [&](int w) {
            try {
                for (int r = sliceBegin(w), end = sliceBegin(w + 1); r < end; ++r)
                    if (!gradeRow(table, r, tolerance, graded[size_t(r - first)])) {
                        firstBad[size_t(w)] = r;
                        return;
                    }
            } catch (...) {
                failure[size_t(w)] = std::current_exception();
            }
        });
        for (const std::exception_ptr &e : failure)
            if (e)
                std::rethrow_exception(e);
        // The rows before the first unreadable one are written, each slice by
        // its own writer.
        const int bad = *std::min_element(firstBad.begin(), firstBad.end());
        runSlices(workers, [&](int w) {
            try {
                for (int r = sliceBegin(w), end = std::min(sliceBegin(w + 1), bad); r < end; ++r)
                    writeRow(*writers[size_t(w)], r, graded[size_t(r - first)], ok, failed);
            } catch (...) {
                failure[size_t(w)] = std::current_exception();
            }
        });
        for (const std::exception_ptr &e : failure)
            if (e)
                std::rethrow_exception(e);
        if (bad < first + count) {
            writers.clear();
            raiseRowError(table, bad);
        }
        if (progress)
            progress(double(first + count - 1) / double(n));
    }
}
