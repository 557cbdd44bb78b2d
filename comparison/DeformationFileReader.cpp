#include "comparison/DeformationFileReader.h"

#include "comparison/DeformationFileWriter.h"
#include "comparison/Grading.h"
#include "comparison/ResultsTable.h"
#include "platform/Conversions.h"
#include "platform/Cp1252.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <string_view>

namespace {

// A file guessing more rows than this grows the table as it goes.
constexpr qint64 kMaxReservedRows = 8'000'000;

// Whether every byte is below 128, eight at a time.
bool isAscii(std::string_view s)
{
    std::uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        high |= w;
    }
    for (; i < s.size(); ++i)
        high |= static_cast<unsigned char>(s[i]);
    return (high & 0x8080808080808080ull) == 0;
}

// rtl::trim of a field of an ASCII line. Fields are padded on the right, so
// the trailing blanks go eight at a time: in a word of bytes below 128, a
// byte above 32 is one whose top bit adding 95 sets, with no carry between
// bytes.
std::string_view trimAscii(std::string_view f)
{
    size_t b = 0, e = f.size();
    if constexpr (std::endian::native == std::endian::little) {
        while (e - b >= 8) {
            std::uint64_t w;
            std::memcpy(&w, f.data() + e - 8, 8);
            const std::uint64_t visible = (w + 0x5F5F5F5F5F5F5F5Full) & 0x8080808080808080ull;
            if (visible) {
                e = e - 8 + size_t(63 - std::countl_zero(visible)) / 8 + 1;
                break;
            }
            e -= 8;
        }
    }
    while (e > b && static_cast<unsigned char>(f[e - 1]) <= 32)
        --e;
    while (b < e && static_cast<unsigned char>(f[b]) <= 32)
        ++b;
    return f.substr(b, e - b);
}

} // namespace

DeformationFileReader::DeformationFileReader(const QString &path) : m_file(path), m_sizeHint(QFileInfo(path).size()) {}

void DeformationFileReader::readHeader(DeformationFileHeader &header)
{
    m_file.skipLine();
    for (QString DeformationFileHeader::*line : DeformationFileHeader::lines)
        header.*line = QString::fromStdString(m_file.readLine());
}

void DeformationFileReader::readPoints(ResultsTable &table, const WorkProgress &progress)
{
    constexpr size_t width = DeformationFileWriter::FieldWidth;
    table.setRowCount(2);
    // Room for the rows that a file of this size holds when it is what it
    // should be, so a large file does not regrow the table again and again.
    constexpr qint64 lineBytes = ResultsTable::ColCount * width + 2;
    table.reserveRows(int(std::min<qint64>(m_sizeHint / lineBytes + 2, kMaxReservedRows)));
    std::string scratch;
    std::string cells; // the row's cells back to back, UTF-8, when the line is not ASCII
    std::array<std::string_view, ResultsTable::ColCount> views;
    qint64 bytesRead = 0;
    unsigned linesToReport = 0;
    while (!m_file.eof()) {
        const std::string_view bytes = m_file.readRawLineView(scratch);
        bytesRead += qint64(bytes.size()) + 2;
        if (progress && ++linesToReport == 16384) {
            linesToReport = 0;
            progress(std::min(1.0, double(bytesRead) / double(std::max<qint64>(1, m_sizeHint))));
        }
        if (rtl::trim(bytes).empty())
            continue;
        const int r = table.rowCount() - 1;
        const bool ascii = isAscii(bytes);
        if (ascii) {
            // Code page 1252 and UTF-8 agree on these bytes: the cells are
            // views into the line.
            for (int c = 0; c < ResultsTable::ColCount; ++c) {
                const size_t from = size_t(c) * width;
                views[size_t(c)] = from < bytes.size() ? trimAscii(bytes.substr(from, width)) : std::string_view();
            }
        } else {
            std::array<size_t, ResultsTable::ColCount + 1> at{};
            cells.clear();
            for (int c = 0; c < ResultsTable::ColCount; ++c) {
                const size_t from = size_t(c) * width;
                if (from < bytes.size())
                    cp1252::appendUtf8(cells, rtl::trim(bytes.substr(from, width)));
                at[size_t(c) + 1] = cells.size();
            }
            for (size_t c = 0; c < views.size(); ++c)
                views[c] = std::string_view(cells).substr(at[c], at[c + 1] - at[c]);
        }
        table.setCells(0, r, std::span<const std::string_view>(views));
        for (int c = ResultsTable::ColSitX; c < ResultsTable::ColCount; ++c)
            table.setFontCellColor(c, r, views[size_t(c)] == "OK" ? kStatusGreen : kStatusRed);
        if (table.rowCount() == std::numeric_limits<int>::max())
            throw std::bad_alloc(); // more rows than the table counts
        table.setRowCount(table.rowCount() + 1);
    }
    if (table.rowCount() > 2)
        table.setRowCount(table.rowCount() - 1);
}
