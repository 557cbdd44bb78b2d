#pragma once

#include "comparison/TableMemory.h"
#include "comparison/WorkProgress.h"

#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CoordinateReader;
class ResultsTable;

// Pairs survey points with the rows of the results table by point name
// (column 0), compared exactly: same bytes, same case, same length. Every row
// of that name receives the survey values, and a later survey line writes
// over an earlier one. The names are indexed once, so a survey of n lines
// against m rows costs O(n + m) rather than O(n * m).
//
// The index holds row numbers: the table's data rows must not be added,
// removed or reordered, nor their names changed, while a pairing lives.
class PointPairing final
{
public:
    // Indexes the names of data rows 1 to RowCount - 1. workers: threads
    // that write the rows (0: as many as the table's size is worth).
    explicit PointPairing(ResultsTable &table, int workers = 0);

    // Pairs every point line of a survey file, in file order. Raises
    // EInOutError on a read error, leaving the rows written so far.
    void readSurvey(CoordinateReader &file);

    // Deletes, in one pass, the data rows whose column 6 (survey Y) is empty
    // once trimmed, keeping the others in order; when none has a survey Y the
    // last data row stays, as row-by-row deletion would leave it. Returns the
    // number of rows deleted.
    static int deleteRowsWithoutSurveyY(ResultsTable &table);

private:
    struct Slot
    {
        std::uint32_t hash = 0;
        std::int32_t row = 0; // first row of the name; 0: free slot
    };

    // A survey line read: its bytes in the chunk's text, its name as UTF-8
    // in the chunk's names.
    struct Line
    {
        std::uint32_t hash = 0;
        size_t begin = 0, end = 0;
        size_t nameBegin = 0, nameEnd = 0;
    };
    struct Chunk
    {
        std::vector<Line> lines;
        size_t count = 0; // lines read whole
        std::string text;
        std::string names;
        // Line numbers by part (sortChunk): part p's from partBegin[p].
        std::vector<std::uint32_t> order;
        std::vector<std::uint32_t> partBegin;
        std::vector<std::uint32_t> partNext;
    };

    // A hash's first slot, from its top bits (hashes are 31-bit), and the
    // slot probed after s.
    std::uint32_t home(std::uint32_t hash) const { return std::uint32_t((std::uint64_t(hash) * m_capacity) >> 31); }
    std::uint32_t following(std::uint32_t s) const { return s + 1 == m_capacity ? 0 : s + 1; }
    std::int32_t nextOfName(std::int32_t row) const;
    // The slot holding key's rows, or nullptr.
    const Slot *find(std::string_view key, std::uint32_t hash) const;
    // Reads point lines into chunk until it is full or the file ends. On a
    // read error its count still tells how many were read whole.
    void readChunk(CoordinateReader &file, Chunk &chunk) const;
    static void sortChunk(Chunk &chunk, unsigned parts);
    // Writes the given lines of the chunk in the given order. The lines of a
    // name all fall to one part, so parts may run side by side and each row
    // still ends with its name's last line.
    template<class Writer>
    void pairLines(const CoordinateReader &file, const Chunk &chunk, std::span<const std::uint32_t> lines,
                   Writer &writer, std::string &utf8) const;
    void readSurveyOnWorkers(CoordinateReader &file);

    ResultsTable &m_table;
    unsigned m_workers = 1;
    // Open addressing, linear probing.
    std::vector<Slot, tablememory::BlockAllocator<Slot, true>> m_slots;
    std::uint32_t m_capacity = 0;
    // For rows whose name other rows share: (row, next row of the name, 0
    // at the end), in descending order of row. Few rows share a name.
    std::vector<std::pair<std::int32_t, std::int32_t>> m_sharedNext;
};

// The survey reader's reading once its file is chosen: opens path, pairs
// every point line read with the survey layout of the dialog entry
// filterIndex (1 ".coo", 2 ".pol", 3 ".irr") with the table's data rows, and
// closes it. Raises EInOutError when the file cannot be opened or read; a
// failed read leaves the rows written so far.
void readSurveyFile(ResultsTable &table, const QString &path, int filterIndex, const WorkProgress &progress = {});
