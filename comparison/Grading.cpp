#include "comparison/Grading.h"

#include "comparison/Dictionary.h"
#include "comparison/FormatField.h"
#include "comparison/ResultsTable.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <exception>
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

void writeRow(ResultsTable &table, int r, const GradedRow &g, std::string_view ok, std::string_view failed)
{
    // Columns 9 to 14 are next to each other: one write for the row.
    table.setCells(ResultsTable::ColDX, r,
                   {std::string_view(g.text[0], g.length[0]), std::string_view(g.text[1], g.length[1]),
                    std::string_view(g.text[2], g.length[2]), g.pass[0] ? ok : failed, g.pass[1] ? ok : failed,
                    g.pass[2] ? ok : failed});
    for (int a = 0; a < 3; ++a)
        table.setFontCellColor(ResultsTable::ColSitX + a, r, g.pass[a] ? kStatusGreen : kStatusRed);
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
constexpr int kRowsPerWorker = 8192;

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

    std::vector<GradedRow> graded(size_t(std::min(n, kWindowRows)));
    for (int first = 1; first <= n; first += kWindowRows) {
        const int count = std::min(kWindowRows, n - first + 1);
        const int workers = workerCount(count);
        std::vector<int> firstBad(size_t(workers), first + count); // per worker, first + count: none
        std::vector<std::exception_ptr> failure(static_cast<size_t>(workers));
        auto gradeSlice = [&](int w) {
            const int begin = first + int(std::int64_t(count) * w / workers);
            const int end = first + int(std::int64_t(count) * (w + 1) / workers);
            try {
                for (int r = begin; r < end; ++r)
                    if (!gradeRow(table, r, tolerance, graded[size_t(r - first)])) {
                        firstBad[size_t(w)] = r;
                        return;
                    }
            } catch (...) {
                failure[size_t(w)] = std::current_exception();
            }
        };
        {
            // A worker that cannot be started leaves its slice to this
            // thread; the workers started are joined whatever happens.
            std::vector<std::jthread> threads;
            int w = 1;
            try {
                threads.reserve(size_t(workers) - 1);
                for (; w < workers; ++w)
                    threads.emplace_back(gradeSlice, w);
            } catch (const std::exception &) {
            }
            for (; w < workers; ++w)
                gradeSlice(w);
            gradeSlice(0);
        }
        for (const std::exception_ptr &e : failure)
            if (e)
                std::rethrow_exception(e);
        const int bad = *std::min_element(firstBad.begin(), firstBad.end());
        for (int r = first; r < bad; ++r)
            writeRow(table, r, graded[size_t(r - first)], ok, failed);
        if (bad < first + count)
            raiseRowError(table, bad);
        if (progress)
            progress(double(first + count - 1) / double(n));
    }
}
