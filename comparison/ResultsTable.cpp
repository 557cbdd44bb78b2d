#include "comparison/ResultsTable.h"

#include "platform/Cp1252.h"

#include <algorithm>
#include <cstring>

namespace {

// Code page 1252 code of the character that starts at s[i] (UTF-8), and its length.
inline int codeAt(std::string_view s, size_t i, size_t &len)
{
    const unsigned char c = s[i];
    if (c < 0x80) {
        len = 1;
        return c;
    }
    len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    len = std::min(len, s.size() - i);
    const std::string b = cp1252::fromUtf8(s.substr(i, len));
    return b.empty() ? 0 : static_cast<unsigned char>(b[0]);
}

// Ascending by character code, a prefix before the longer text.
bool lessByCode(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const unsigned char ca = a[i], cb = b[j];
        if (ca < 0x80 && cb < 0x80) {
            if (ca != cb)
                return ca < cb;
            ++i;
            ++j;
            continue;
        }
        size_t la, lb;
        const int xa = codeAt(a, i, la), xb = codeAt(b, j, lb);
        if (xa != xb)
            return xa < xb;
        i += la;
        j += lb;
    }
    return i == a.size() && j < b.size();
}

} // namespace

ResultsTable::ResultsTable() { m_rows.resize(4); }

void ResultsTable::changed()
{
    ++m_revision;
    if (m_dirty || !m_listener)
        return;
    m_dirty = true;
    m_listener();
}

void ResultsTable::setRowCount(int rows)
{
    rows = std::max(rows, 2);
    if (rows == m_rowCount)
        return;
    m_rowCount = rows;
    if (int(m_rows.size()) < rows)
        m_rows.resize(size_t(rows));
    clampToDataRows();
    changed();
}

void ResultsTable::clampToDataRows()
{
    m_currentRow = std::clamp(m_currentRow, 1, m_rowCount - 1);
    m_selTop = std::clamp(m_selTop, 1, m_rowCount - 1);
    m_selBottom = std::clamp(m_selBottom, 1, m_rowCount - 1);
}

ResultsTable::Row &ResultsTable::rowAt(int row)
{
    if (row >= int(m_rows.size()))
        m_rows.resize(size_t(row) + 1);
    return m_rows[size_t(row)];
}

std::string_view ResultsTable::cell(int col, int row) const
{
    if (col < 0 || col >= ColCount || row < 0 || row >= int(m_rows.size()))
        return {};
    return m_rows[size_t(row)].cell(col);
}

void ResultsTable::prefetchRow(int row) const
{
    if (row >= 0 && row < int(m_rows.size()))
    {
        const char *r = reinterpret_cast<const char *>(&m_rows[size_t(row)]);
        __builtin_prefetch(r);
        __builtin_prefetch(r + sizeof(Row) - 1);
    }
}

void ResultsTable::prefetchRowTexts(int row) const
{
    if (row >= 0 && row < int(m_rows.size()))
        __builtin_prefetch(m_rows[size_t(row)].text.data());
}

QString ResultsTable::cellText(int col, int row) const
{
    const std::string_view v = cell(col, row);
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

void ResultsTable::setCell(int col, int row, std::string_view utf8)
{
    setCells(col, row, std::span<const std::string_view>(&utf8, 1));
}

void ResultsTable::setCells(int firstCol, int row, std::span<const std::string_view> utf8)
{
    if (firstCol < 0 || row < 0 || utf8.empty() || size_t(firstCol) + utf8.size() > size_t(ColCount))
        return;
    Row &r = rowAt(row);
    const size_t lastCol = size_t(firstCol) + utf8.size() - 1;
    const size_t begin = r.begin(firstCol);
    const size_t oldEnd = r.end[lastCol];
    size_t newLen = 0;
    for (std::string_view v : utf8)
        newLen += v.size();
    RowText &t = r.text;
    if (newLen == oldEnd - begin) {
        // Unchanged cells are no change at all (the boundaries count too).
        bool same = true;
        for (size_t i = 0, at = begin; same && i < utf8.size(); at += utf8[i].size(), ++i)
            same = r.end[size_t(firstCol) + i] == at + utf8[i].size()
                && std::memcmp(t.data() + at, utf8[i].data(), utf8[i].size()) == 0;
        if (same)
            return;
    }
    const size_t tail = t.size() - oldEnd;
    const size_t newSize = begin + newLen + tail;
    if (newSize > t.capacity()) {
        // Rows are filled from left to right (reference, survey, grading): when
        // the later cells are still empty, leave room for them at the width of
        // the cells so far, so a row is allocated once rather than per column.
        size_t room = newSize;
        if (tail == 0 && lastCol + 1 < size_t(ColCount))
            room += newSize / (lastCol + 1) * (size_t(ColCount) - 1 - lastCol);
        RowText grown;
        grown.reserve(room);
        grown.append(t, 0, begin);
        for (std::string_view v : utf8)
            grown.append(v);
        grown.append(t, oldEnd, tail);
        t.swap(grown);
    } else {
        if (newSize > t.size())
            t.resize(newSize);
        char *d = t.data();
        std::memmove(d + begin + newLen, d + oldEnd, tail);
        if (newSize < t.size())
            t.resize(newSize);
        size_t at = begin;
        for (std::string_view v : utf8) {
            std::memcpy(d + at, v.data(), v.size());
            at += v.size();
        }
    }
    size_t at = begin;
    for (size_t c = size_t(firstCol); c <= lastCol; ++c) {
        at += utf8[c - size_t(firstCol)].size();
        r.end[c] = std::uint32_t(at);
    }
    const std::int64_t delta = std::int64_t(newLen) - std::int64_t(oldEnd - begin);
    for (size_t c = lastCol + 1; c < size_t(ColCount); ++c)
        r.end[c] = std::uint32_t(std::int64_t(r.end[c]) + delta);
    if (row < m_rowCount)
        changed();
}

void ResultsTable::setCells(int firstCol, int row, std::initializer_list<std::string_view> utf8)
{
    setCells(firstCol, row, std::span<const std::string_view>(utf8.begin(), utf8.size()));
}

void ResultsTable::setCellText(int col, int row, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    setCell(col, row, std::string_view(utf8.constData(), size_t(utf8.size())));
}

ResultsTable::CellFont ResultsTable::FontCell(int col, int row) const
{
    if (col < 0 || col >= ColCount || row < 0 || row >= int(m_rows.size()))
        return {};
    const std::uint8_t f = m_rows[size_t(row)].font[size_t(col)];
    if (f == 0)
        return {};
    return {true, m_palette[f - 1u]};
}

std::uint8_t ResultsTable::paletteIndex(quint32 color)
{
    for (size_t i = 0; i < m_palette.size(); ++i)
        if (m_palette[i] == color)
            return std::uint8_t(i + 1);
    if (m_palette.size() >= 255)
        return 255; // more colours than the program ever uses: reuse the last slot
    m_palette.push_back(color);
    return std::uint8_t(m_palette.size());
}

void ResultsTable::setFontCellColor(int col, int row, quint32 color)
{
    if (col < 0 || col >= ColCount || row < 0)
        return;
    if (m_palette.size() >= 255 && paletteIndex(color) == 255)
        m_palette[254] = color;
    rowAt(row).font[size_t(col)] = paletteIndex(color);
    if (row < m_rowCount)
        changed();
}

void ResultsTable::ClearCellsFrom(int col, int row)
{
    col = std::max(col, 0);
    row = std::max(row, 0);
    for (size_t r = size_t(row); r < m_rows.size(); ++r) {
        Row &x = m_rows[r];
        if (col >= ColCount)
            break;
        const std::uint32_t begin = x.begin(col);
        x.text.resize(begin);
        for (int c = col; c < ColCount; ++c)
            x.end[size_t(c)] = begin;
        if (col == 0)
            x.text.shrink_to_fit();
    }
    if (col < 2 && row < 2) {
        m_rowCount = 0;
        setRowCount(4);
    }
    changed();
}

bool ResultsTable::DeleteTableRow(int index)
{
    if (index < 1 || index >= m_rowCount || m_rowCount == 2)
        return false;
    // The rows of the table move up; a freed place at the end has no text.
    std::move(m_rows.begin() + index + 1, m_rows.begin() + m_rowCount, m_rows.begin() + index);
    m_rows[size_t(m_rowCount) - 1] = Row{};
    if (m_currentRow > index)
        --m_currentRow;
    --m_rowCount;
    m_currentRow = std::clamp(m_currentRow, 1, m_rowCount - 1);
    changed();
    return true;
}

int ResultsTable::compactRows(const std::vector<bool> &keepDataRow)
{
    int out = 1;
    int kept = 0;
    for (int r = 1; r < m_rowCount; ++r) {
        const bool keep = r < int(keepDataRow.size()) && keepDataRow[size_t(r)];
        if (keep) {
            if (out != r)
                m_rows[size_t(out)] = std::move(m_rows[size_t(r)]);
            ++out;
            ++kept;
        }
    }
    if (kept == 0) {
        // The table always keeps one data row: the one that the row-by-row
        // deletion leaves, the last one.
        if (m_rowCount - 1 != 1)
            m_rows[1] = std::move(m_rows[size_t(m_rowCount) - 1]);
        out = 2;
    }
    const int removed = m_rowCount - out;
    for (int r = out; r < m_rowCount; ++r)
        m_rows[size_t(r)] = Row{};
    if (removed > 0) {
        m_rowCount = out;
        clampToDataRows();
        changed();
    }
    return removed;
}

void ResultsTable::SortRowsByColumn(int col)
{
    if (col < 0 || col >= ColCount || m_rowCount <= 2)
        return;
    auto first = m_rows.begin() + 1, last = m_rows.begin() + m_rowCount;
    std::stable_sort(first, last, [col](const Row &a, const Row &b) { return lessByCode(a.cell(col), b.cell(col)); });
    changed();
}

void ResultsTable::setSelection(int top, int bottom)
{
    if (top > bottom)
        std::swap(top, bottom);
    m_selTop = top;
    m_selBottom = bottom;
}
