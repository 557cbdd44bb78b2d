#pragma once

#include "comparison/TableMemory.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The results table (sg1): fifteen text columns, row 0 the header row, data
// rows 1..RowCount-1. Every value is text (UTF-8 here). Rows may be written at
// or beyond RowCount; they keep their texts and show once RowCount grows.
//
// Built to hold millions of rows: one packed block of texts per row, no
// object per cell, and memory given back when the table shrinks.
class ResultsTable final
{
public:
    static constexpr int ColCount = 15;
    enum Column {
        ColPoint = 0,
        ColX0,
        ColY0,
        ColZ0,
        ColDesc0,
        ColX1,
        ColY1,
        ColZ1,
        ColDesc1,
        ColDX,
        ColDY,
        ColDZ,
        ColSitX,
        ColSitY,
        ColSitZ
    };

    // A cell's own font: a copy of the grid's font whose colour may differ.
    struct CellFont
    {
        bool own = false;  // false: the cell is drawn in its column's font
        quint32 color = 0; // meaningful when own
    };

    class RowBatch;
    class RowWriter;

    ResultsTable();
    ~ResultsTable();
    ResultsTable(const ResultsTable &other);
    ResultsTable &operator=(const ResultsTable &other);
    ResultsTable(ResultsTable &&other) noexcept;
    ResultsTable &operator=(ResultsTable &&other) noexcept;

    int rowCount() const { return m_rowCount; }
    // Never below 2. Rows beyond the new count keep their texts.
    void setRowCount(int rows);

    // UTF-8 text of a cell; empty for a cell never written.
    std::string_view cell(int col, int row) const;
    // The fifteen cells of a row at once, as cell() gives them.
    void rowCells(int row, std::array<std::string_view, ColCount> &cells) const;
    QString cellText(int col, int row) const;
    void setCell(int col, int row, std::string_view utf8);
    void setCellText(int col, int row, const QString &text);
    // Writes consecutive cells of one row from firstCol on, as setCell would
    // one by one, with at most one allocation of the row.
    void setCells(int firstCol, int row, std::span<const std::string_view> utf8);
    void setCells(int firstCol, int row, std::initializer_list<std::string_view> utf8);

    // Puts the batch's rows at firstRow, firstRow + 1, ..., as setCells of
    // the fifteen cells and then setFontCellColor of the three status cells
    // would, row by row: the other cells' own fonts stay. RowCount is not
    // changed. The batch is left empty.
    void putRows(int firstRow, RowBatch &batch);

    // Stores every row below rows (shown or not), so that RowWriters may
    // write them.
    void storeRows(int rows);

    // Hints that row will be read soon: its record, then (once the record
    // is at hand) its texts. Lets a caller overlap the memory latency of many
    // random rows; no effect on the contents.
    void prefetchRow(int row) const;
    void prefetchRowTexts(int row) const;

    CellFont FontCell(int col, int row) const;
    // Gives the cell its own font (made on first use) in the given colour.
    void setFontCellColor(int col, int row, quint32 color);

    // Empties every cell from column col and row row on, in every stored row;
    // with col < 2 and row < 2 RowCount becomes 4.
    void ClearCellsFrom(int col, int row);
    // Removes data row index; does nothing for the header row, a row at or
    // beyond RowCount, or the only data row. Returns whether it removed.
    bool DeleteTableRow(int index);
    // Data rows in ascending order of column col's text, compared by code
    // page 1252 character code; whole rows move with their own fonts.
    void SortRowsByColumn(int col);

    // Keeps the rows whose keep flag (indexed by row) is true, in order, in
    // one pass; the last data row is kept when none would be. Returns how
    // many data rows were removed.
    int compactRows(const std::vector<bool> &keepDataRow);

    // Current row and selected range of rows, as the grid shows them.
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row) { m_currentRow = row; }
    int selectionTop() const { return m_selTop; }
    int selectionBottom() const { return m_selBottom; }
    void setSelection(int top, int bottom);

    // Called (once until acknowledged) after any change, so a view can refresh.
    void setChangeListener(std::function<void()> listener) { m_listener = std::move(listener); }
    void acknowledgeChanges() { m_dirty = false; }
    // Grows with every change of the shown rows, so a reader can tell that
    // what it drew from the table is still current.
    quint64 revision() const { return m_revision; }
    // Storage rows, shown or not. For tests and benchmarks.
    int storedRows() const { return int(m_rows.size()); }
    void reserveRows(int rows) { m_rows.reserve(size_t(rows)); }

    // The table's memory: bytes taken from the system, and bytes of it that
    // hold rows and texts. After a clear or a compaction the taken bytes come
    // back down near the held ones.
    struct MemoryUse
    {
        std::size_t reserved = 0;
        std::size_t inUse = 0;
    };
    MemoryUse memoryUse() const;

private:
    // A row is its own fonts and one block of texts: a header of the cells'
    // end offsets, then the cells back to back. Rows of up to 255 bytes of
    // text (every row that the files fill) take a 16-byte header of 8-bit
    // offsets from the table's arena; longer rows a header of 32-bit ones
    // from the heap.
    struct Row
    {
        char *block = nullptr;  // nullptr: every cell empty
        std::uint64_t font = 0; // 4 bits a cell: 0 none, else palette index + 1
    };
    struct Layout;
    // A block holding the fifteen cells; nullptr when all are empty.
    // Writes the cells into r from arena; false when they were already so.
    static bool writeCells(Row &r, tablememory::TextArena &arena, std::size_t &wideBlocks, int firstCol,
                           std::span<const std::string_view> utf8);
    static void freeBlock(Row &r, tablememory::TextArena &arena, std::size_t &wideBlocks);
    static char *makeBlock(tablememory::TextArena &arena, std::size_t &wideBlocks,
                           std::span<const std::string_view, ColCount> cells);

    Row &rowAt(int row);
    std::string_view rowCell(const Row &r, int col) const;
    void freeBlock(Row &r);
    void copyRowsFrom(const ResultsTable &other);
    std::uint8_t paletteIndex(quint32 color);
    // paletteIndex, taking the last slot over when the palette is full.
    std::uint8_t paletteSlotFor(quint32 color);
    // Keeps the current row and the selection inside the data rows.
    void clampToDataRows();
    void changed();
    // Gives back what lies far beyond the rows and texts now held, when
    // there is memory to do it.
    void trimMemory() noexcept;
    // Copies the rows' texts into an arena of their own size; raises
    // std::bad_alloc with the table as it was.
    void rebuildArena();

    std::vector<Row, tablememory::BlockAllocator<Row>> m_rows; // index = table row; row 0 the header
    tablememory::TextArena m_arena;
    std::size_t m_wideBlocks = 0; // rows whose block comes from the heap
    std::vector<quint32> m_palette;
    int m_rowCount = 4;
    int m_currentRow = 1;
    int m_selTop = 1;
    int m_selBottom = 1;
    bool m_dirty = false;
    quint64 m_revision = 0;
    std::function<void()> m_listener;
};

// Rows made away from a table, on a thread of their own, for putRows: each
// row's texts in one block of the batch's own memory, which the table takes
// over as it is.
class ResultsTable::RowBatch final
{
public:
    RowBatch() = default;
    ~RowBatch();
    RowBatch(const RowBatch &) = delete;
    RowBatch &operator=(const RowBatch &) = delete;

    void reserve(std::size_t rows);
    // One row: its fifteen cells (UTF-8) and the colours of the own fonts of
    // the three status cells (ColSitX to ColSitZ).
    void addRow(std::span<const std::string_view, ColCount> cells, const std::array<quint32, 3> &statusColors);
    std::size_t size() const { return m_rows.size(); }

private:
    friend class ResultsTable;
    tablememory::TextArena m_arena;
    // font: the status cells' indexes into m_colors, plus 1. Mapped on its
    // own, as the table's rows are, so that it goes back to the system once
    // the table has taken the rows, whatever thread made them.
    std::vector<Row, tablememory::BlockAllocator<Row>> m_rows;
    std::vector<quint32> m_colors;
    std::size_t m_wideBlocks = 0;
};

// Writes cells of stored rows as setCells would, from a thread of its own,
// while other writers write other rows: a row is written by one writer at a
// time and the table itself is left alone meanwhile. Texts come from the
// writer's own memory; the table takes it over when the writer is destroyed
// (on the table's thread, once every writer has stopped), and its listener
// hears of the change once.
class ResultsTable::RowWriter final
{
public:
    // colors: the own fonts' colours that the writer may give, taken into
    // the table's palette here (on the table's thread).
    explicit RowWriter(ResultsTable &table, std::initializer_list<quint32> colors = {});
    ~RowWriter();
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    // Rows at or beyond storedRows() are not written.
    void setCells(int firstCol, int row, std::span<const std::string_view> utf8);
    // As the table's own, for a colour given at construction; others are
    // ignored.
    void setFontCellColor(int col, int row, quint32 color);

private:
    ResultsTable &m_table;
    tablememory::TextArena m_arena;
    // Net count of wide blocks made less those freed; may wrap below zero
    // (freeing the table's own), which the sum on taking over undoes.
    std::size_t m_wideBlocks = 0;
    bool m_changedShown = false;
    std::array<quint32, 4> m_colors{};
    std::array<std::uint8_t, 4> m_colorIndex{}; // into the table's palette, plus 1
    size_t m_colorCount = 0;
};
