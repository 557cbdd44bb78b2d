#include "comparison/CoordinateReader.h"

#include "comparison/ResultsTable.h"
#include "comparison/WorkRounds.h"
#include "platform/Conversions.h"
#include "platform/Cp1252.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr std::string_view kMarker = "$Tipo";

} // namespace

CoordinateReader::CoordinateReader(const QString &path, const CoordinateLayout &layout) : m_file(path), m_layout(layout)
{
    m_line.reserve(256);
}

void CoordinateReader::skipHeaderLines()
{
    for (int i = 0; i < m_layout.headerLines(); ++i)
        m_file.readRawLine(m_line);
    m_line.clear();
}

void CoordinateReader::readPointLine()
{
    m_file.readRawLine(m_line);
    if (std::string_view(m_line).substr(0, kMarker.size()) == kMarker) {
        lineRead();
        m_file.readRawLine(m_line);
    }
    lineRead();
}

void CoordinateReader::setProgress(WorkProgress progress)
{
    m_progress = std::move(progress);
    m_countBytes = bool(m_progress);
    m_fileBytes = std::max<qint64>(1, QFileInfo(m_file.path()).size());
}

WorkProgress CoordinateReader::takeProgress()
{
    WorkProgress p;
    std::swap(p, m_progress);
    return p;
}

void CoordinateReader::lineRead()
{
    if (!m_countBytes)
        return;
    m_bytesRead += qint64(m_line.size()) + 1;
    if (!m_progress || ++m_linesToReport < 16384)
        return;
    m_linesToReport = 0;
    m_progress(fractionRead());
}

void CoordinateReader::appendPointLine(std::string &out)
{
    readPointLine();
    out.append(m_line);
}

std::string_view CoordinateReader::field(std::string_view line, Field f) const
{
    const CoordinateLayout::Span s = m_layout.span(f);
    const size_t first = size_t(s.first - 1);
    if (first >= line.size())
        return {};
    return rtl::trim(line.substr(first, size_t(s.length)));
}

void CoordinateReader::appendFieldUtf8(Field f, std::string &out) const { cp1252::appendUtf8(out, field(f)); }

namespace {

using L = CoordinateLayout;
// Table columns 0 to 4 in order, by the field that fills each.
constexpr std::array<L::Field, 5> kReferenceColumns = {L::Name, L::X, L::Y, L::Z, L::Description};

// Rows are counted in an int: a file of more lines than that (2 GB of bare
// line ends will do) is more than the table can hold.
void countLine(int &n)
{
    if (n == std::numeric_limits<int>::max() - 1)
        throw std::bad_alloc();
    ++n;
}

template<class Writer>
void writeReferenceRow(const CoordinateReader &file, std::string_view line, Writer &table, int row, std::string &utf8)
{
    std::array<size_t, 6> bounds{};
    std::array<std::string_view, 5> cells;
    utf8.clear();
    for (size_t c = 0; c < kReferenceColumns.size(); ++c) {
        cp1252::appendUtf8(utf8, file.field(line, kReferenceColumns[c]));
        bounds[c + 1] = utf8.size();
    }
    for (size_t c = 0; c < cells.size(); ++c)
        cells[c] = std::string_view(utf8).substr(bounds[c], bounds[c + 1] - bounds[c]);
    table.setCells(ResultsTable::ColPoint, row, cells);
}

// Raw point lines, back to back, and where each ends.
struct LineChunk
{
    static constexpr size_t kLines = 8192;
    static constexpr size_t kText = size_t(1) << 20;
    std::string text;
    std::vector<size_t> ends;
    int firstRow = 0;
    std::string_view line(size_t i) const
    {
        const size_t from = i == 0 ? 0 : ends[i - 1];
        return std::string_view(text).substr(from, ends[i] - from);
    }
};

// The calling thread reads the next chunk of lines while the other threads
// make rows of the one before, a few lines a part; once it has read, the
// calling thread takes parts too.
int readReferenceOnWorkers(CoordinateReader &file, ResultsTable &table, unsigned workers)
{
    constexpr unsigned kParts = 64;
    std::array<LineChunk, 2> chunks;
    int n = 0;
    std::exception_ptr readError;
    // Lines are read whole into the chunk; on a read error those read before
    // it are still made into rows, as reading them one by one would have.
    auto read = [&](LineChunk &chunk) {
        chunk.text.clear();
        chunk.ends.clear();
        chunk.firstRow = n + 1;
        if (readError)
            return;
        try {
            while (chunk.ends.size() < LineChunk::kLines && chunk.text.size() < LineChunk::kText && !file.atEnd()) {
                countLine(n);
                file.appendPointLine(chunk.text);
                chunk.ends.push_back(chunk.text.size());
            }
        } catch (...) {
            n = chunk.firstRow - 1 + int(chunk.ends.size());
            readError = std::current_exception();
        }
    };

    std::vector<std::unique_ptr<ResultsTable::RowWriter>> writers;
    std::vector<std::string> utf8;
    const WorkProgress progress = file.takeProgress();
    // Destroyed first: its threads use what is above.
    WorkRounds rounds(workers - 1);
    for (unsigned t = 0; t < rounds.threads(); ++t)
        writers.push_back(std::make_unique<ResultsTable::RowWriter>(table));
    utf8.resize(rounds.threads());
    rounds.readAhead(
        chunks, read, [](const LineChunk &chunk) { return chunk.ends.empty(); },
        [&](const LineChunk &chunk) {
            // Rows are stored between rounds, never while the threads write.
            table.storeRows(n + 1);
            rounds.start(kParts, [&](unsigned part, unsigned thread) {
                const size_t count = chunk.ends.size();
                for (size_t i = count * part / kParts, end = count * (part + 1) / kParts; i < end; ++i)
                    writeReferenceRow(file, chunk.line(i), *writers[thread], chunk.firstRow + int(i), utf8[thread]);
            });
        },
        [&] {
            // Reported only here, with no thread writing the table.
            if (progress)
                progress(file.fractionRead());
        });
    if (readError)
        std::rethrow_exception(readError);
    return n;
}

} // namespace

int readReferencePoints(CoordinateReader &file, ResultsTable &table, int workers)
{
    if (workers > 1)
        return readReferenceOnWorkers(file, table, unsigned(workers));
    std::string utf8;
    int n = 0;
    while (!file.atEnd()) {
        countLine(n);
        file.readPointLine();
        writeReferenceRow(file, file.line(), table, n, utf8);
    }
    return n;
}

int readReferenceFile(ResultsTable &table, const QString &path, int filterIndex, const WorkProgress &progress)
{
    CoordinateReader file(path, CoordinateLayout::reference(filterIndex));
    if (progress)
        file.setProgress(progress);
    // Room for the rows up front, so a large file is not copied as the table
    // grows: a point line has its coordinates, so it is hardly ever shorter
    // than kShortestPointLine bytes; shorter lines just grow the table.
    constexpr qint64 kShortestPointLine = 40;
    table.reserveRows(int(std::min<qint64>(QFileInfo(path).size() / kShortestPointLine, 50'000'000)));
    file.skipHeaderLines();
    // A few milliseconds of lines or more are worth the threads.
    constexpr qint64 kBytesForWorkers = qint64(2) << 20;
    const int workers = QFileInfo(path).size() >= kBytesForWorkers ? int(WorkRounds::machineThreads()) : 1;
    const int n = readReferencePoints(file, table, workers);
    // Every counted line is a point: the suite's files carry no closing line
    // to leave out, and dropping the last one would lose a point silently.
    table.setRowCount(n + 1);
    file.close();
    return n;
}
