/*
 * Stores the results grid as one packed text block per row, plus a 64-bit word of per-cell colour
 * slots that name entries of a shared palette. Small blocks come from an arena and larger ones
 * from the heap, counted in m_wideBlocks so that only they need a walk when freed. Every text
 * write goes through writeCells, which rewrites a run of adjacent cells, growing the block or
 * leaving room for the cells to its right, and reports whether anything changed. changed() then
 * bumps the revision and calls the listener only while m_dirty is false. RowWriter and RowBatch
 * build blocks in arenas of their own and hand them to the table when destroyed or passed to
 * putRows; a RowWriter never resizes the row vector, so storeRows must make the rows first.
 * trimMemory drops empty rows past RowCount and compacts the arena.
 */
#include "comparison/ResultsTable.h"

#include "platform/Cp1252.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace {

// Four bits a column: the 15 columns fill 60 of the 64 bits of Row::font. Slot 0 means no colour,
// and slots 1 to 15 name m_palette[slot - 1].
constexpr int kFontBits = 4;
constexpr std::uint64_t kFontMask = (1u << kFontBits) - 1;
// The colours that 4 bits a cell can name; the program uses two.
constexpr size_t kPaletteSize = kFontMask;

unsigned fontOf(std::uint64_t fonts, int col) { return unsigned(fonts >> (kFontBits * col) & kFontMask); }
void setFontOf(std::uint64_t &fonts, int col, unsigned slot)
{
    // Clears the column's four bits before or-ing the slot in; a slot of 16 or more would spill
    // into the next column.
    fonts = (fonts & ~(kFontMask << (kFontBits * col))) | std::uint64_t(slot) << (kFontBits * col);
}

// Whether cells firstCol, firstCol + 1, ... (count of them, at least one) lie in a row.
bool cellsFit(int firstCol, size_t count)
{
    // Sums in size_t so a huge count cannot wrap; for example, firstCol 9 with 6 cells ends
    // exactly at column 15, the last end allowed.
    return firstCol >= 0 && count > 0 && size_t(firstCol) + count <= size_t(ResultsTable::ColCount);
}

// Code page 1252 code of the character that starts at s[i] (UTF-8), and its length.
inline int codeAt(std::string_view s, size_t i, size_t &len)
{
    const unsigned char c = s[i];
    if (c < 0x80) {
        len = 1;
        return c;
    }
    // A byte that does not start a valid sequence counts as one character, and the length is cut
    // at the text's end so a truncated sequence never reads past it.
    len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    len = std::min(len, s.size() - i);
    const std::string b = cp1252::fromUtf8(s.substr(i, len));
    // An empty conversion counts as code 0.
    return b.empty() ? 0 : static_cast<unsigned char>(b[0]);
}

// Cells are a few bytes each: copied inline rather than through a call.
inline void copyCell(char *d, const char *s, size_t n)
{
    // Two overlapping loads cover any length from 8 to 16 (or 4 to 7) without a loop: for n 11,
    // bytes 0 to 7 and 3 to 10 are copied, and the overlap gets the same bytes twice.
    if (n >= 8 && n <= 16) {
        std::uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + n - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
        std::uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + n - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + n - 4, &b, 4);
    } else if (n < 4) {
        for (size_t i = 0; i < n; ++i)
            d[i] = s[i];
    } else {
        std::memcpy(d, s, n);
    }
}

// Ascending by character code, a prefix before the longer text.
bool lessByCode(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const unsigned char ca = a[i], cb = b[j];
        // ASCII bytes are their own code page 1252 codes, so they compare without conversion.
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
    // Equal texts give false, so stable_sort keeps their order; "AB" sorts before "ABC".
    return i == a.size() && j < b.size();
}

} // namespace

// The two block formats. Small: byte 0 the block's size in granules, bytes
// 1 to 15 the cells' end offsets, texts from byte 16. Wide: byte 0 zero,
// then the capacity and the end offsets as 32-bit numbers, texts from byte 68.
struct ResultsTable::Layout
{
    static constexpr size_t SmallHeader = 16;
    // Ends are single bytes in the small form, so its texts can total at most 255 bytes whatever
    // the block's size.
    static constexpr size_t SmallMaxText = 255;
    // A first 4-byte word whose byte 0 is zero, the 32-bit capacity, then one 32-bit end per
    // column.
    static constexpr size_t WideHeader = 4 + 4 + 4 * ColCount;

    static bool wide(const char *b) { return b[0] == 0; }
    static std::uint32_t end(const char *b, int col)
    {
        if (!wide(b))
            return static_cast<unsigned char>(b[1 + col]);
        std::uint32_t v;
        std::memcpy(&v, b + 8 + 4 * col, 4);
        return v;
    }
    // Cells lie back to back, so a cell begins where the one before ends, and the last end is the
    // row's text size.
    static std::uint32_t begin(const char *b, int col) { return col == 0 ? 0 : end(b, col - 1); }
    static std::uint32_t size(const char *b) { return end(b, ColCount - 1); }
    static char *text(char *b) { return b + (wide(b) ? WideHeader : SmallHeader); }
    static const char *text(const char *b) { return b + (wide(b) ? WideHeader : SmallHeader); }
    static size_t capacity(const char *b)
    {
        // Capped at 255, since a larger small block could not record ends past that.
        if (!wide(b))
            return std::min(size_t(static_cast<unsigned char>(b[0])) * tablememory::TextArena::Granule - SmallHeader,
                            SmallMaxText);
        std::uint32_t v;
        std::memcpy(&v, b + 4, 4);
        return v;
    }
    static void getEnds(const char *b, std::array<std::uint32_t, ColCount> &ends)
    {
        if (!wide(b)) {
            for (int c = 0; c < ColCount; ++c)
                ends[size_t(c)] = static_cast<unsigned char>(b[1 + c]);
        } else {
            std::memcpy(ends.data(), b + 8, 4 * ColCount);
        }
    }
    static void setEnds(char *b, const std::array<std::uint32_t, ColCount> &ends)
    {
        if (!wide(b)) {
            for (int c = 0; c < ColCount; ++c)
                b[1 + c] = char(ends[size_t(c)]);
        } else {
            std::memcpy(b + 8, ends.data(), 4 * ColCount);
        }
    }
    // Bytes of a small block that holds room bytes of text.
    static size_t smallBlockBytes(size_t room)
    {
        // Rounds header plus text up to whole granules; room 0 still gives the header's granules.
        return (SmallHeader + room + tablememory::TextArena::Granule - 1) / tablememory::TextArena::Granule
               * tablememory::TextArena::Granule;
    }
};

// Storage for four rows from the start, the same four that ClearCellsFrom restores.
ResultsTable::ResultsTable() { m_rows.resize(4); }

ResultsTable::~ResultsTable()
{
    // The arena goes as a whole; only heap blocks need a visit.
    if (m_wideBlocks)
        for (Row &r : m_rows)
            if (r.block && Layout::wide(r.block))
                std::free(r.block);
}

// The palette is copied with the colour words, so copied slot numbers still name the same colours;
// the listener and dirty flag stay default, and the rows are rebuilt in this table's own memory.
ResultsTable::ResultsTable(const ResultsTable &other)
    : m_palette(other.m_palette), m_rowCount(other.m_rowCount), m_currentRow(other.m_currentRow),
      m_selTop(other.m_selTop), m_selBottom(other.m_selBottom), m_revision(other.m_revision)
{
    copyRowsFrom(other);
}

ResultsTable &ResultsTable::operator=(const ResultsTable &other)
{
    if (this != &other) {
        // The copy is built first, so a failed copy leaves this table as it was; this table's
        // listener and dirty flag are carried across the move.
        ResultsTable copy(other);
        copy.m_listener = m_listener;
        copy.m_dirty = m_dirty;
        *this = std::move(copy);
    }
    return *this;
}

ResultsTable::ResultsTable(ResultsTable &&other) noexcept
    : m_rows(std::move(other.m_rows)), m_wideBlocks(std::exchange(other.m_wideBlocks, 0)),
      m_palette(std::move(other.m_palette)), m_rowCount(other.m_rowCount), m_currentRow(other.m_currentRow),
      m_selTop(other.m_selTop), m_selBottom(other.m_selBottom), m_dirty(other.m_dirty), m_revision(other.m_revision),
      m_listener(std::move(other.m_listener))
{
    // The source receives the empty arena just made; with its rows cleared and its wide count at
    // zero, its destructor frees nothing the new table owns.
    m_arena.swap(other.m_arena);
    other.m_rows.clear();
}

ResultsTable &ResultsTable::operator=(ResultsTable &&other) noexcept
{
    if (this == &other)
        return *this;
    // This table's own heap blocks are freed before it takes the source's, since releasing the
    // arena below does not reach them.
    if (m_wideBlocks)
        for (Row &r : m_rows)
            if (r.block && Layout::wide(r.block))
                std::free(r.block);
    m_rows.clear();
    m_arena.releaseAll();
    // The source gets the cleared rows and the released arena, so it ends empty and owns nothing.
    m_rows.swap(other.m_rows);
    m_arena.swap(other.m_arena);
    m_wideBlocks = std::exchange(other.m_wideBlocks, 0);
    m_palette = std::move(other.m_palette);
    m_rowCount = other.m_rowCount;
    m_currentRow = other.m_currentRow;
    m_selTop = other.m_selTop;
    m_selBottom = other.m_selBottom;
    m_dirty = other.m_dirty;
    m_revision = other.m_revision;
    m_listener = std::move(other.m_listener);
    return *this;
}

void ResultsTable::copyRowsFrom(const ResultsTable &other)
{
    m_rows.reserve(other.m_rows.size());
    for (const Row &from : other.m_rows) {
        // The colour word is copied as is; the block is rebuilt, so the copy never points into the
        // source's arena.
        Row r{nullptr, from.font};
        m_rows.push_back(r);
        if (!from.block)
            continue;
        std::array<std::string_view, ColCount> cells;
        for (int c = 0; c < ColCount; ++c)
            cells[size_t(c)] = rowCell(from, c);
        // Goes through setCells rather than a raw copy, so the block is sized and counted as small
        // or wide by the usual rules.
        setCells(0, int(m_rows.size()) - 1, cells);
    }
}

void ResultsTable::changed()
{
    // The revision counts every change; the listener hears only the first one while m_dirty is
    // false.
    ++m_revision;
    if (m_dirty || !m_listener)
        return;
    m_dirty = true;
    m_listener();
}

void ResultsTable::setRowCount(int rows)
{
    // At least a header and one data row, which clampToDataRows needs.
    rows = std::max(rows, 2);
    if (rows == m_rowCount)
        return;
    // Storage only grows here; rows beyond a smaller count keep their texts and colours.
    if (int(m_rows.size()) < rows)
        m_rows.resize(size_t(rows));
    m_rowCount = rows;
    clampToDataRows();
    changed();
}

void ResultsTable::clampToDataRows()
{
    // Keeps the current row and the selection on data rows 1 to RowCount - 1; this needs RowCount
    // to be at least 2.
    m_currentRow = std::clamp(m_currentRow, 1, m_rowCount - 1);
    m_selTop = std::clamp(m_selTop, 1, m_rowCount - 1);
    m_selBottom = std::clamp(m_selBottom, 1, m_rowCount - 1);
}

ResultsTable::Row &ResultsTable::rowAt(int row)
{
    // Grows storage so that any non-negative row can be written; reading through cell never grows
    // it.
    if (row >= int(m_rows.size()))
        m_rows.resize(size_t(row) + 1);
    return m_rows[size_t(row)];
}

std::string_view ResultsTable::rowCell(const Row &r, int col) const
{
    if (!r.block)
        return {};
    const std::uint32_t from = Layout::begin(r.block, col);
    return std::string_view(Layout::text(r.block) + from, Layout::end(r.block, col) - from);
}

std::string_view ResultsTable::cell(int col, int row) const
{
    // Out-of-range columns or rows, and rows never written, read as empty.
    if (col < 0 || col >= ColCount || row < 0 || row >= int(m_rows.size()))
        return {};
    return rowCell(m_rows[size_t(row)], col);
}

void ResultsTable::rowCells(int row, std::array<std::string_view, ColCount> &cells) const
{
    const char *b = row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].block : nullptr;
    if (!b) {
        cells.fill({});
        return;
    }
    // Reads all the ends once, rather than twice a cell as cell() would.
    std::array<std::uint32_t, ColCount> ends;
    Layout::getEnds(b, ends);
    const char *text = Layout::text(b);
    std::uint32_t from = 0;
    for (int c = 0; c < ColCount; ++c) {
        cells[size_t(c)] = std::string_view(text + from, ends[size_t(c)] - from);
        from = ends[size_t(c)];
    }
}

void ResultsTable::prefetchRow(int row) const
{
    // Prefetches are hints only and change no result.
    if (row >= 0 && row < int(m_rows.size()))
        __builtin_prefetch(&m_rows[size_t(row)]);
}

void ResultsTable::prefetchRowTexts(int row) const
{
    if (row >= 0 && row < int(m_rows.size()))
        if (const char *b = m_rows[size_t(row)].block) {
            // The block's first two 64-byte lines hold the header and the start of the texts.
            __builtin_prefetch(b);
            __builtin_prefetch(b + 64);
        }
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

void ResultsTable::freeBlock(Row &r) { freeBlock(r, m_arena, m_wideBlocks); }

// Small blocks go back to the given arena at their recorded granule size; wide ones go to the
// heap, and the given wide count drops by one. The null left in r.block makes a second call do
// nothing.
void ResultsTable::freeBlock(Row &r, tablememory::TextArena &arena, std::size_t &wideBlocks)
{
    if (!r.block)
        return;
    if (Layout::wide(r.block)) {
        std::free(r.block);
        --wideBlocks;
    } else {
        arena.release(r.block, size_t(static_cast<unsigned char>(r.block[0])) * tablememory::TextArena::Granule);
    }
    r.block = nullptr;
}

void ResultsTable::storeRows(int rows)
{
    // Makes stored rows 0 to rows - 1 ahead of any RowWriter, which never grows the row vector and
    // skips rows past it.
    if (rows > 0)
        rowAt(rows - 1);
}

ResultsTable::RowWriter::RowWriter(ResultsTable &table, std::initializer_list<quint32> colors) : m_table(table)
{
    // Each colour is resolved to its palette slot here, on the constructing thread, so
    // setFontCellColor later only reads the writer's own list and never touches the palette;
    // colours beyond the list's size are dropped.
    for (const quint32 c : colors)
        if (m_colorCount < m_colors.size()) {
            m_colors[m_colorCount] = c;
            m_colorIndex[m_colorCount++] = table.paletteSlotFor(c);
        }
}

void ResultsTable::RowWriter::setFontCellColor(int col, int row, quint32 color)
{
    if (col < 0 || col >= ColCount || row < 0 || row >= int(m_table.m_rows.size()))
        return;
    // A colour not given to the constructor is ignored.
    for (size_t i = 0; i < m_colorCount; ++i)
        if (m_colors[i] == color) {
            setFontOf(m_table.m_rows[size_t(row)].font, col, m_colorIndex[i]);
            // Only rows within RowCount count as visible changes; storage rows beyond it are
            // written silently.
            if (row < m_table.m_rowCount)
                m_changedShown = true;
            return;
        }
}

ResultsTable::RowWriter::~RowWriter()
{
    // The blocks this writer allocated live in its arena. The table takes that arena over so the
    // blocks outlive the writer, then notifies once for all of the writer's writes.
    m_table.m_arena.adopt(m_arena);
    m_table.m_wideBlocks += m_wideBlocks;
    if (m_changedShown)
        m_table.changed();
}

void ResultsTable::RowWriter::setCells(int firstCol, int row, std::span<const std::string_view> utf8)
{
    // Unlike the table's setCells, this never grows storage, so rows past the stored ones are
    // dropped.
    if (!cellsFit(firstCol, utf8.size()) || row < 0 || row >= int(m_table.m_rows.size()))
        return;
    if (writeCells(m_table.m_rows[size_t(row)], m_arena, m_wideBlocks, firstCol, utf8) && row < m_table.m_rowCount)
        m_changedShown = true;
}

void ResultsTable::setCells(int firstCol, int row, std::span<const std::string_view> utf8)
{
    if (!cellsFit(firstCol, utf8.size()) || row < 0)
        return;
    // A write that leaves the row unchanged, as writeCells reports, sends no notification.
    if (writeCells(rowAt(row), m_arena, m_wideBlocks, firstCol, utf8) && row < m_rowCount)
        changed();
}

bool ResultsTable::writeCells(Row &r, tablememory::TextArena &arena, std::size_t &wideBlocks, int firstCol,
                              std::span<const std::string_view> utf8)
{
    const int lastCol = firstCol + int(utf8.size()) - 1;
    // A row without a block reads as all ends zero, that is, all cells empty.
    std::array<std::uint32_t, ColCount> ends{};
    if (r.block)
        Layout::getEnds(r.block, ends);
    // begin to oldEnd is the byte range of the cells being replaced; oldEnd to oldSize is the tail
    // of later cells, which moves with them.
    const size_t begin = firstCol == 0 ? 0 : ends[size_t(firstCol) - 1];
    const size_t oldEnd = ends[size_t(lastCol)];
    const size_t oldSize = ends[ColCount - 1];
    size_t newLen = 0;
    for (std::string_view v : utf8)
        newLen += v.size();
    if (newLen == oldEnd - begin) {
        // Unchanged cells are no change at all (the boundaries count too).
        bool same = true;
        const char *t = r.block ? Layout::text(r.block) : nullptr;
        for (size_t i = 0, at = begin; same && i < utf8.size(); at += utf8[i].size(), ++i)
            same = ends[size_t(firstCol) + i] == at + utf8[i].size()
                   && (utf8[i].empty() || std::memcmp(t + at, utf8[i].data(), utf8[i].size()) == 0);
        if (same)
            return false;
    }
    const size_t tail = oldSize - oldEnd;
    const size_t newSize = begin + newLen + tail;
    // Checked before any end is written or any block is touched, so an oversized write throws with
    // the row intact.
    if (newSize > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    {
        size_t at = begin;
        for (int c = firstCol; c <= lastCol; ++c) {
            at += utf8[size_t(c - firstCol)].size();
            ends[size_t(c)] = std::uint32_t(at);
        }
        // Later cells keep their lengths and shift by the change in length: replacing a 3-byte
        // cell with 5 bytes adds 2 to every later end.
        const std::int64_t delta = std::int64_t(newLen) - std::int64_t(oldEnd - begin);
        for (int c = lastCol + 1; c < ColCount; ++c)
            ends[size_t(c)] = std::uint32_t(std::int64_t(ends[size_t(c)]) + delta);
    }
    // A row whose cells all become empty keeps no block, the same as a row never written.
    if (newSize == 0) {
        freeBlock(r, arena, wideBlocks);
    } else if (r.block && newSize <= Layout::capacity(r.block)
               && (Layout::wide(r.block) || newSize <= Layout::SmallMaxText)) {
        // Writes in place. The tail moves first, with memmove because the old and new ranges may
        // overlap, then the new texts fill begin to begin + newLen.
        char *d = Layout::text(r.block);
        std::memmove(d + begin + newLen, d + oldEnd, tail);
        size_t at = begin;
        for (std::string_view v : utf8) {
            if (!v.empty())
                copyCell(d + at, v.data(), v.size());
            at += v.size();
        }
        Layout::setEnds(r.block, ends);
    } else {
        // Rows are filled from left to right (reference, survey, grading): when
        // the later cells are still empty, leave room for them at the width of
        // the cells so far, so a row is allocated once rather than per column.
        size_t room = newSize;
        // For example, a first write of columns 0 to 5 with 60 bytes reserves 60 + 10 * 9 = 150
        // bytes, guessing 10 bytes for each of the nine later columns.
        if (tail == 0 && lastCol + 1 < ColCount)
            room += newSize / size_t(lastCol + 1) * size_t(ColCount - 1 - lastCol);
        char *block;
        // The form follows the texts' size, not the room: 200 bytes with room 400 still get a
        // small block, capped at 255 bytes of text.
        if (newSize <= Layout::SmallMaxText) {
            const size_t bytes = Layout::smallBlockBytes(std::min(room, Layout::SmallMaxText));
            block = arena.allocate(bytes);
            block[0] = char(bytes / tablememory::TextArena::Granule);
        } else {
            // The room never exceeds what the 32-bit capacity can record.
            room = std::min<size_t>(room, std::numeric_limits<std::uint32_t>::max());
            block = static_cast<char *>(std::malloc(Layout::WideHeader + room));
            if (!block)
                throw std::bad_alloc();
            block[0] = 0;
            const std::uint32_t cap = std::uint32_t(room);
            std::memcpy(block + 4, &cap, 4);
            ++wideBlocks;
        }
        char *d = Layout::text(block);
        // Head, new cells and tail are all copied from the old block, which is freed only
        // afterwards so its texts stay readable; if the allocation above throws, the row keeps its
        // old block.
        if (r.block)
            std::memcpy(d, Layout::text(r.block), begin);
        size_t at = begin;
        for (std::string_view v : utf8) {
            if (!v.empty())
                copyCell(d + at, v.data(), v.size());
            at += v.size();
        }
        if (r.block)
            std::memcpy(d + at, Layout::text(r.block) + oldEnd, tail);
        Layout::setEnds(block, ends);
        freeBlock(r, arena, wideBlocks);
        r.block = block;
    }
    return true;
}

// Builds a whole row's block sized exactly to its texts, with no room for growth; an all-empty row
// gives nullptr and allocates nothing.
char *ResultsTable::makeBlock(tablememory::TextArena &arena, std::size_t &wideBlocks,
                              std::span<const std::string_view, ColCount> cells)
{
    std::array<std::uint32_t, ColCount> ends;
    size_t size = 0;
    for (int c = 0; c < ColCount; ++c) {
        size += cells[size_t(c)].size();
        // The running total is checked at every column, so the sum is caught before it can wrap.
        if (size > std::numeric_limits<std::uint32_t>::max())
            throw std::bad_alloc();
        ends[size_t(c)] = std::uint32_t(size);
    }
    if (size == 0)
        return nullptr;
    char *block;
    if (size <= Layout::SmallMaxText) {
        const size_t bytes = Layout::smallBlockBytes(size);
        block = arena.allocate(bytes);
        block[0] = char(bytes / tablememory::TextArena::Granule);
    } else {
        block = static_cast<char *>(std::malloc(Layout::WideHeader + size));
        if (!block)
            throw std::bad_alloc();
        block[0] = 0;
        const std::uint32_t cap = std::uint32_t(size);
        std::memcpy(block + 4, &cap, 4);
        ++wideBlocks;
    }
    char *d = Layout::text(block);
    for (std::string_view v : cells) {
        if (!v.empty())
            copyCell(d, v.data(), v.size());
        d += v.size();
    }
    Layout::setEnds(block, ends);
    return block;
}

ResultsTable::RowBatch::~RowBatch()
{
    // Wide blocks still held here, not yet handed to putRows, are freed; small ones go with the
    // batch's arena.
    if (m_wideBlocks)
        for (const Row &r : m_rows)
            if (r.block && Layout::wide(r.block))
                std::free(r.block);
}

void ResultsTable::RowBatch::reserve(std::size_t rows)
{
    // At least the size that is mapped rather than taken from the heap.
    m_rows.reserve(std::max(rows, (std::size_t(1) << 20) / sizeof(Row)));
}

void ResultsTable::RowBatch::addRow(std::span<const std::string_view, ColCount> cells,
                                    const std::array<quint32, 3> &statusColors)
{
    // Only the three status columns get colours in a batch. Each colour takes batch slot k + 1 in
    // order of first appearance: green, red, green gives slots 1, 2, 1. A 16th distinct colour is
    // not listed and shares slot 15.
    std::uint64_t font = 0;
    for (size_t i = 0; i < statusColors.size(); ++i) {
        size_t k = 0;
        while (k < m_colors.size() && m_colors[k] != statusColors[i])
            ++k;
        // A table names at most 15 colours; so does a batch.
        if (k == m_colors.size() && k < 15)
            m_colors.push_back(statusColors[i]);
        font |= std::uint64_t(std::min<size_t>(k, 14) + 1) << (4 * (ColSitX + int(i)));
    }
    // A row whose texts could not be made is no row: putRows would empty
    // the table's row with it.
    m_rows.push_back(Row{nullptr, font});
    try {
        m_rows.back().block = makeBlock(m_arena, m_wideBlocks, cells);
    } catch (...) {
        m_rows.pop_back();
        throw;
    }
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
    const unsigned f = fontOf(m_rows[size_t(row)].font, col);
    if (f == 0)
        return {};
    return {true, m_palette[f - 1u]};
}

std::uint8_t ResultsTable::paletteIndex(quint32 color)
{
    for (size_t i = 0; i < m_palette.size(); ++i)
        if (m_palette[i] == color)
            return std::uint8_t(i + 1);
    if (m_palette.size() >= kPaletteSize)
        return std::uint8_t(kPaletteSize); // more colours than the program ever uses: reuse the last slot
    m_palette.push_back(color);
    return std::uint8_t(m_palette.size());
}

std::uint8_t ResultsTable::paletteSlotFor(quint32 color)
{
    if (m_palette.size() >= kPaletteSize && paletteIndex(color) == kPaletteSize)
        m_palette[kPaletteSize - 1] = color;
    return paletteIndex(color);
}

void ResultsTable::setFontCellColor(int col, int row, quint32 color)
{
    if (col < 0 || col >= ColCount || row < 0)
        return;
    const std::uint8_t slot = paletteSlotFor(color);
    Row &r = rowAt(row);
    setFontOf(r.font, col, slot);
    if (row < m_rowCount)
        changed();
}

void ResultsTable::putRows(int firstRow, RowBatch &batch)
{
    if (firstRow < 0 || batch.m_rows.empty())
        return;
    const size_t first = size_t(firstRow);
    // Everything that may fail comes before the first row takes its texts
    // over: the rows, and the palette's full size, so that no colour taken
    // below needs memory.
    if (m_rows.size() < first + batch.m_rows.size())
        m_rows.resize(first + batch.m_rows.size());
    m_palette.reserve(kPaletteSize);

    // The batch's colours as this table's palette indexes; a palette without
    // room for them takes them the row-by-row way.
    std::array<std::uint64_t, 16> index{};
    // Counts the batch colours the palette lacks; if they do not all fit in its 15 slots, each
    // row's colours go through setFontCellColor instead, which may recolour the last slot.
    size_t missing = 0;
    for (quint32 c : batch.m_colors)
        missing += std::find(m_palette.begin(), m_palette.end(), c) == m_palette.end();
    const bool oneByOne = m_palette.size() + missing > kPaletteSize;
    if (!oneByOne)
        for (size_t k = 0; k < batch.m_colors.size(); ++k)
            index[k + 1] = paletteIndex(batch.m_colors[k]);

    constexpr int statusShift = kFontBits * ColSitX;
    // Covers the bits from the first status column upward; the colour bits of the other columns
    // are kept.
    constexpr std::uint64_t statusMask = ~std::uint64_t(0) << statusShift;
    for (size_t i = 0; i < batch.m_rows.size(); ++i) {
        Row &to = m_rows[first + i];
        Row &from = batch.m_rows[i];
        // Frees the old block and moves the batch's block in; nulling it in the batch keeps the
        // batch's destructor from freeing it too.
        freeBlock(to);
        to.block = std::exchange(from.block, nullptr);
        if (oneByOne) {
            for (int c = ColSitX; c < ColCount; ++c)
                setFontCellColor(c, int(first + i), batch.m_colors[fontOf(from.font, c) - 1u]);
            continue;
        }
        std::uint64_t status = 0;
        for (int c = ColSitX; c < ColCount; ++c)
            status |= index[fontOf(from.font, c)] << (kFontBits * c);
        to.font = (to.font & ~statusMask) | status;
    }
    // The moved blocks live in the batch's arena and heap count. Both are taken over, leaving the
    // batch empty.
    m_arena.adopt(batch.m_arena);
    m_wideBlocks += std::exchange(batch.m_wideBlocks, 0);
    batch.m_rows.clear();
    batch.m_colors.clear();
    if (firstRow < m_rowCount)
        changed();
}

void ResultsTable::ClearCellsFrom(int col, int row)
{
    col = std::max(col, 0);
    row = std::max(row, 0);
    // Clearing from column 0 or 1 at row 0 or 1 also resets the table to four rows.
    const bool fromTheTop = col < 2 && row < 2;
    // The four rows that RowCount becomes are stored before any text goes.
    if (fromTheTop && m_rows.size() < 4)
        m_rows.resize(4);
    if (col < ColCount) {
        const std::span<const std::string_view> none;
        // Walks every stored row from row on, including those past RowCount; colours are left as
        // they are.
        for (size_t r = size_t(row); r < m_rows.size(); ++r) {
            Row &x = m_rows[r];
            if (!x.block)
                continue;
            // The row's cells before col are all empty, so the whole block goes.
            if (col == 0 || Layout::begin(x.block, col) == 0) {
                freeBlock(x);
                continue;
            }
            std::array<std::uint32_t, ColCount> ends;
            Layout::getEnds(x.block, ends);
            // Otherwise the ends from col on collapse onto the end of col - 1. Those texts become
            // empty, and the block keeps its size for later writes.
            for (int c = col; c < ColCount; ++c)
                ends[size_t(c)] = ends[size_t(col) - 1];
            Layout::setEnds(x.block, ends);
        }
    }
    if (fromTheTop) {
        // Zeroed first so that setRowCount(4) cannot return early when the count is already 4.
        m_rowCount = 0;
        setRowCount(4);
    }
    trimMemory();
    changed();
}

bool ResultsTable::DeleteTableRow(int index)
{
    // Refuses the header, rows outside the table and the only data row.
    if (index < 1 || index >= m_rowCount || m_rowCount == 2)
        return false;
    // The rows of the table move up; a freed place at the end has no text.
    freeBlock(m_rows[size_t(index)]);
    std::move(m_rows.begin() + index + 1, m_rows.begin() + m_rowCount, m_rows.begin() + index);
    // After the shift, the last place still holds the pointer that moved up; emptying it keeps one
    // block from having two owners.
    m_rows[size_t(m_rowCount) - 1] = Row{};
    // The current row follows its row up when it lay below the deleted one.
    if (m_currentRow > index)
        --m_currentRow;
    --m_rowCount;
    m_currentRow = std::clamp(m_currentRow, 1, m_rowCount - 1);
    changed();
    return true;
}

int ResultsTable::compactRows(const std::vector<bool> &keepDataRow)
{
    // Kept rows keep their order, each moved down onto the next free place; a flag past the
    // vector's end counts as not kept.
    int out = 1;
    int kept = 0;
    // The table always keeps one data row: the one that the row-by-row
    // deletion leaves, the last one.
    const bool keepLast = [&] {
        for (int r = 1; r < m_rowCount; ++r)
            if (r < int(keepDataRow.size()) && keepDataRow[size_t(r)])
                return false;
        return true;
    }();
    for (int r = 1; r < m_rowCount; ++r) {
        const bool keep = (r < int(keepDataRow.size()) && keepDataRow[size_t(r)]) || (keepLast && r == m_rowCount - 1);
        if (keep) {
            if (out != r) {
                m_rows[size_t(out)] = m_rows[size_t(r)];
                // The source place is emptied so that no block has two owners.
                m_rows[size_t(r)] = Row{};
            }
            ++out;
            ++kept;
        } else {
            freeBlock(m_rows[size_t(r)]);
            m_rows[size_t(r)] = Row{};
        }
    }
    if (keepLast)
        out = 2;
    // For example, RowCount 5 with rows 2 and 4 kept: they become rows 1 and 2, out is 3, two rows
    // are removed and RowCount becomes 3. With RowCount 2 and nothing kept, nothing is removed and
    // no one is notified.
    const int removed = m_rowCount - out;
    if (removed > 0) {
        m_rowCount = out;
        clampToDataRows();
        trimMemory();
        changed();
    }
    return removed;
}

void ResultsTable::SortRowsByColumn(int col)
{
    if (col < 0 || col >= ColCount || m_rowCount <= 2)
        return;
    // Only the data rows move and the header stays. Each row's block and colours move together,
    // and equal texts keep their order.
    auto first = m_rows.begin() + 1, last = m_rows.begin() + m_rowCount;
    std::stable_sort(first, last,
                     [this, col](const Row &a, const Row &b) { return lessByCode(rowCell(a, col), rowCell(b, col)); });
    // Notifies even when the order did not change.
    changed();
}

ResultsTable::MemoryUse ResultsTable::memoryUse() const
{
    MemoryUse u;
    u.reserved = tablememory::blockFootprint(m_rows.capacity() * sizeof(Row)) + m_arena.reserved();
    u.inUse = m_rows.size() * sizeof(Row) + m_arena.inUse();
    // Heap blocks count whole, header plus capacity, in both figures; the walk is skipped when
    // there are none.
    if (m_wideBlocks)
        for (const Row &r : m_rows)
            if (r.block && Layout::wide(r.block)) {
                const size_t bytes = Layout::WideHeader + Layout::capacity(r.block);
                u.reserved += bytes;
                u.inUse += bytes;
            }
    return u;
}

void ResultsTable::trimMemory() noexcept
{
    // Rows past RowCount that hold nothing are the same as no rows at all.
    size_t keep = m_rows.size();
    // A row past RowCount that has colours but no text is kept.
    while (keep > size_t(m_rowCount) && !m_rows[keep - 1].block && m_rows[keep - 1].font == 0)
        --keep;
    m_rows.resize(keep);
    // Giving memory back may itself need memory; when none is to be had the
    // table stays as it is, whole, and a later trim tries again.
    try {
        // Some slack stays, so that a table that shrinks and grows a little
        // does not move its rows every time.
        constexpr size_t kRowSlack = size_t(1) << 20;
        // Shrinks only when the spare capacity exceeds both 1 MiB and the bytes in use: 3 MiB of
        // rows in 8 MiB of capacity is shrunk, 3 MiB in 5 MiB is not.
        if ((m_rows.capacity() - keep) * sizeof(Row) > std::max(kRowSlack, keep * sizeof(Row)))
            m_rows.shrink_to_fit();

        // Texts: an arena mostly made of freed blocks is rebuilt from the live ones.
        if (m_arena.inUse() == 0)
            m_arena.releaseAll();
        else if (m_arena.reserved() > (size_t(4) << 20) && m_arena.inUse() < m_arena.reserved() / 4)
            rebuildArena();
    } catch (const std::bad_alloc &) {
    }
}

void ResultsTable::rebuildArena()
{
    // Every text is copied before any row moves to its copy: when a copy
    // cannot be made, the new arena goes with its chunks and no row pointed
    // into them.
    size_t small = 0;
    for (const Row &r : m_rows)
        small += r.block && !Layout::wide(r.block);
    std::vector<char *, tablememory::BlockAllocator<char *>> copies;
    // Reserving first means the push_back below cannot fail halfway; a throw here changes nothing.
    copies.reserve(small);
    tablememory::TextArena fresh;
    for (const Row &r : m_rows) {
        if (!r.block || Layout::wide(r.block))
            continue;
        // Each copy is sized to its texts alone, dropping the room left for growth, and its
        // granule count is rewritten for the new size.
        const size_t bytes = Layout::smallBlockBytes(Layout::size(r.block));
        char *b = fresh.allocate(bytes);
        std::memcpy(b, r.block, Layout::SmallHeader + Layout::size(r.block));
        b[0] = char(bytes / tablememory::TextArena::Granule);
        copies.push_back(b);
    }
    // Rows are walked in the same order as above, so the copies line up with them one to one.
    auto copy = copies.begin();
    for (Row &r : m_rows)
        if (r.block && !Layout::wide(r.block))
            r.block = *copy++;
    // The old arena ends up in fresh, which goes out of scope at return.
    m_arena.swap(fresh);
}

void ResultsTable::setSelection(int top, int bottom)
{
    // Only orders the two rows: it neither clamps them to data rows nor sends a change
    // notification.
    if (top > bottom)
        std::swap(top, bottom);
    m_selTop = top;
    m_selBottom = bottom;
}
