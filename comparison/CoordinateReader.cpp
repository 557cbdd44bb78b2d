#include "comparison/CoordinateReader.h"

#include "comparison/ResultsTable.h"
#include "platform/Conversions.h"
#include "platform/Cp1252.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <limits>
#include <new>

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
    m_fileBytes = std::max<qint64>(1, QFileInfo(m_file.path()).size());
}

void CoordinateReader::lineRead()
{
    if (!m_progress)
        return;
    m_bytesRead += qint64(m_line.size()) + 1;
    if (++m_linesToReport < 16384)
        return;
    m_linesToReport = 0;
    m_progress(std::min(1.0, double(m_bytesRead) / double(m_fileBytes)));
}

std::string_view CoordinateReader::field(Field f) const
{
    const CoordinateLayout::Span s = m_layout.span(f);
    const size_t first = size_t(s.first - 1);
    if (first >= m_line.size())
        return {};
    return rtl::trim(std::string_view(m_line).substr(first, size_t(s.length)));
}

void CoordinateReader::appendFieldUtf8(Field f, std::string &out) const { cp1252::appendUtf8(out, field(f)); }

int readReferencePoints(CoordinateReader &file, ResultsTable &table)
{
    using L = CoordinateLayout;
    // Table columns 0 to 4 in order, by the field that fills each.
    constexpr std::array<L::Field, 5> kColumns = {L::Name, L::X, L::Y, L::Z, L::Description};
    std::string utf8;
    std::array<size_t, 6> bounds{};
    std::array<std::string_view, 5> cells;
    int n = 0;
    while (!file.atEnd()) {
        file.readPointLine();
        // Rows are counted in an int: a file of more lines than that (2 GB
        // of bare line ends will do) is more than the table can hold.
        if (n == std::numeric_limits<int>::max() - 1)
            throw std::bad_alloc();
        ++n;
        utf8.clear();
        for (size_t c = 0; c < kColumns.size(); ++c) {
            file.appendFieldUtf8(kColumns[c], utf8);
            bounds[c + 1] = utf8.size();
        }
        for (size_t c = 0; c < cells.size(); ++c)
            cells[c] = std::string_view(utf8).substr(bounds[c], bounds[c + 1] - bounds[c]);
        table.setCells(ResultsTable::ColPoint, n, cells);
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
    const int n = readReferencePoints(file, table);
    // Every counted line is a point: the suite's files carry no closing line
    // to leave out, and dropping the last one would lose a point silently.
    table.setRowCount(n + 1);
    file.close();
    return n;
}
