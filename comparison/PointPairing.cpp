#include "comparison/PointPairing.h"

#include "comparison/CoordinateReader.h"
#include "comparison/ResultsTable.h"
#include "comparison/WorkRounds.h"
#include "platform/Conversions.h"
#include "platform/Cp1252.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>

namespace {

inline std::uint64_t load(const char *p, size_t n)
{
    std::uint64_t v = 0;
    std::memcpy(&v, p, n);
    return v;
}

inline std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
}

// Below this many rows the threads cost more than they bring.
constexpr int kRowsForWorkers = 1 << 15;
// Parts of a chunk, taken by the threads as they come free: enough that a
// thread held back by the load holds up little of it.
constexpr unsigned kParts = 64;
// A chunk is a few milliseconds of reading: long enough that the workers'
// start and stop per chunk is lost in it, short enough to stay in cache.
constexpr size_t kChunkLines = 8192;
constexpr size_t kChunkText = size_t(1) << 20;
// Lines between the stages of a fetch, and the lines in flight.
constexpr size_t kStage = 8;
constexpr size_t kFetchAhead = 4 * kStage;

// The top bit of a slot's hash tells that more than one row carries the
// name, so the common single row never reads the chain.
constexpr std::uint32_t kSharedName = 0x80000000u;

// Point names are short (at most 15 bytes from the files): a couple of
// multiply-mix rounds spread them well enough for linear probing.
std::uint32_t hashName(std::string_view s)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8)
        h = mix(h ^ load(s.data() + i, 8));
    if (i < s.size())
        h = mix(h ^ load(s.data() + i, s.size() - i) ^ 0xA5A5ull << 56);
    return std::uint32_t(mix(h)) & ~kSharedName;
}

// Which of parts writes a name: any function of the name would do.
inline unsigned partOf(std::uint32_t hash, unsigned parts) { return hash % parts; }

} // namespace

PointPairing::PointPairing(ResultsTable &table, int workers) : m_table(table)
{
    const int rows = table.rowCount();
    if (workers > 0)
        m_workers = unsigned(workers);
    else if (rows >= kRowsForWorkers)
        m_workers = WorkRounds::machineThreads();
    // Two slots for three rows: short probes, and a third less memory than
    // a power of two above twice the rows would take.
    const size_t capacity = std::max<size_t>(16, size_t(rows) + size_t(rows) / 2);
    m_slots.resize(capacity);
    m_capacity = std::uint32_t(capacity);
    // Names are hashed a window at a time, on several threads when there are
    // many, then put in from the last row up, so that each name's chain runs
    // in table order; the slots are fetched a block ahead so that their cache
    // misses overlap.
    constexpr int kWindow = 1 << 16, kPartRows = 1024, kBlock = 64;
    std::vector<std::uint32_t> hashes(size_t(std::min(kWindow, std::max(rows - 1, 0))));
    std::unique_ptr<WorkRounds> rounds;
    if (m_workers > 1)
        rounds = std::make_unique<WorkRounds>(m_workers - 1);
    for (int top = rows - 1; top >= 1; top -= kWindow) {
        // Rows top, top - 1, ..., top - count + 1; hashes[i] is row top - i's.
        const int count = std::min(kWindow, top);
        auto hashPart = [&](unsigned part, unsigned) {
            for (int i = int(part) * kPartRows, end = std::min(count, i + kPartRows); i < end; ++i)
                hashes[size_t(i)] = hashName(table.cell(ResultsTable::ColPoint, top - i));
        };
        const unsigned parts = unsigned((count + kPartRows - 1) / kPartRows);
        if (rounds)
            rounds->run(parts, hashPart);
        else
            for (unsigned p = 0; p < parts; ++p)
                hashPart(p, 0);
        for (int i = 0; i < std::min(kBlock, count); ++i)
            __builtin_prefetch(&m_slots[home(hashes[size_t(i)])], 1);
        for (int i = 0; i < count; ++i) {
            if (i + kBlock < count)
                __builtin_prefetch(&m_slots[home(hashes[size_t(i + kBlock)])], 1);
            const int r = top - i;
            const std::uint32_t h = hashes[size_t(i)];
            for (std::uint32_t s = home(h);; s = following(s)) {
                Slot &slot = m_slots[s];
                if (slot.row == 0) {
                    slot = {h, r};
                    break;
                }
                if ((slot.hash & ~kSharedName) == h
                    && table.cell(ResultsTable::ColPoint, slot.row) == table.cell(ResultsTable::ColPoint, r)) {
                    m_sharedNext.emplace_back(r, slot.row);
                    slot.row = r;
                    slot.hash |= kSharedName;
                    break;
                }
            }
        }
    }
}

std::int32_t PointPairing::nextOfName(std::int32_t row) const
{
    // Made from the last row up: descending rows.
    const auto it =
        std::lower_bound(m_sharedNext.begin(), m_sharedNext.end(), row,
                         [](const std::pair<std::int32_t, std::int32_t> &e, std::int32_t r) { return e.first > r; });
    return it != m_sharedNext.end() && it->first == row ? it->second : 0;
}

const PointPairing::Slot *PointPairing::find(std::string_view key, std::uint32_t hash) const
{
    for (std::uint32_t i = home(hash);; i = following(i)) {
        const Slot &s = m_slots[i];
        if (s.row == 0)
            return nullptr;
        if ((s.hash & ~kSharedName) == hash && m_table.cell(ResultsTable::ColPoint, s.row) == key)
            return &s;
    }
}

void PointPairing::readChunk(CoordinateReader &file, Chunk &chunk) const
{
    chunk.lines.resize(kChunkLines);
    chunk.text.clear();
    chunk.names.clear();
    chunk.count = 0;
    while (chunk.count < kChunkLines && chunk.text.size() < kChunkText && !file.atEnd()) {
        Line &p = chunk.lines[chunk.count];
        p.begin = chunk.text.size();
        file.appendPointLine(chunk.text);
        p.end = chunk.text.size();
        // The name here, for the worker it falls to; the other fields there.
        p.nameBegin = chunk.names.size();
        cp1252::appendUtf8(chunk.names, file.field(CoordinateLayout::Name));
        p.nameEnd = chunk.names.size();
        p.hash = hashName(std::string_view(chunk.names).substr(p.nameBegin, p.nameEnd - p.nameBegin));
        ++chunk.count;
    }
}

// A shuffled survey finds its rows all over the table: each line's slot,
// then its row's record, then the row's texts are fetched a few lines
// before they are used, so that the cache misses overlap instead of
// queueing.
template<class Writer>
void PointPairing::pairLines(const CoordinateReader &file, const Chunk &chunk, std::span<const std::uint32_t> mine,
                             Writer &writer, std::string &utf8) const
{
    using L = CoordinateLayout;
    constexpr std::array<L::Field, 4> kSurveyFields = {L::X, L::Y, L::Z, L::Description};
    const size_t n = mine.size();
    // The row each line likely goes to, found a stage ahead.
    std::array<std::int32_t, kFetchAhead> likely{};
    auto likelyRow = [&](size_t k) -> std::int32_t & { return likely[k % kFetchAhead]; };
    for (size_t k = 0; k < n + 3 * kStage; ++k) {
        if (k < n)
            __builtin_prefetch(&m_slots[home(chunk.lines[mine[k]].hash)]);
        if (k >= kStage && k - kStage < n) {
            const std::uint32_t h = chunk.lines[mine[k - kStage]].hash;
            std::int32_t &row = likelyRow(k - kStage);
            row = 0;
            for (std::uint32_t s = home(h); m_slots[s].row != 0; s = following(s))
                if ((m_slots[s].hash & ~kSharedName) == h) {
                    row = m_slots[s].row;
                    m_table.prefetchRow(row);
                    break;
                }
        }
        if (k >= 2 * kStage && k - 2 * kStage < n && likelyRow(k - 2 * kStage) != 0)
            m_table.prefetchRowTexts(likelyRow(k - 2 * kStage));
        if (k < 3 * kStage || k - 3 * kStage >= n || likelyRow(k - 3 * kStage) == 0)
            continue; // a name that no row carries: the line is ignored
        const Line &p = chunk.lines[mine[k - 3 * kStage]];
        const Slot *s = find(std::string_view(chunk.names).substr(p.nameBegin, p.nameEnd - p.nameBegin), p.hash);
        if (!s)
            continue;
        const std::string_view line = std::string_view(chunk.text).substr(p.begin, p.end - p.begin);
        std::array<size_t, 5> bounds{};
        utf8.clear();
        for (size_t f = 0; f < kSurveyFields.size(); ++f) {
            cp1252::appendUtf8(utf8, file.field(line, kSurveyFields[f]));
            bounds[f + 1] = utf8.size();
        }
        std::array<std::string_view, 4> cells;
        for (size_t c = 0; c < cells.size(); ++c)
            cells[c] = std::string_view(utf8).substr(bounds[c], bounds[c + 1] - bounds[c]);
        if (!(s->hash & kSharedName)) {
            writer.setCells(ResultsTable::ColX1, s->row, cells);
            continue;
        }
        for (std::int32_t r = s->row; r != 0; r = nextOfName(r))
            writer.setCells(ResultsTable::ColX1, r, cells);
    }
}

void PointPairing::readSurvey(CoordinateReader &file)
{
    if (m_workers > 1) {
        readSurveyOnWorkers(file);
        return;
    }
    Chunk chunk;
    std::string utf8;
    auto pairAll = [&] { pairLines(file, chunk, std::span(chunk.order).first(chunk.count), m_table, utf8); };
    for (;;) {
        try {
            readChunk(file, chunk);
        } catch (...) {
            // A read error keeps what the lines before it wrote, as pairing
            // them one by one would have.
            sortChunk(chunk, 1);
            pairAll();
            throw;
        }
        if (chunk.count == 0)
            return;
        sortChunk(chunk, 1);
        pairAll();
    }
}

void PointPairing::sortChunk(Chunk &chunk, unsigned parts)
{
    chunk.order.resize(chunk.count);
    chunk.partBegin.assign(size_t(parts) + 1, 0);
    if (parts == 1) {
        for (size_t i = 0; i < chunk.count; ++i)
            chunk.order[i] = std::uint32_t(i);
        chunk.partBegin[1] = std::uint32_t(chunk.count);
        return;
    }
    // Lines stay in file order within their part.
    for (size_t i = 0; i < chunk.count; ++i)
        ++chunk.partBegin[partOf(chunk.lines[i].hash, parts) + 1];
    for (unsigned p = 0; p < parts; ++p)
        chunk.partBegin[p + 1] += chunk.partBegin[p];
    std::vector<std::uint32_t> &next = chunk.partNext;
    next.assign(chunk.partBegin.begin(), chunk.partBegin.end() - 1);
    for (size_t i = 0; i < chunk.count; ++i)
        chunk.order[next[partOf(chunk.lines[i].hash, parts)]++] = std::uint32_t(i);
}

// The calling thread reads the next chunk while the other threads write the
// rows of the one before, part by part, each part the names that fall to it;
// once it has read, the calling thread takes parts too.
void PointPairing::readSurveyOnWorkers(CoordinateReader &file)
{
    m_table.storeRows(m_table.rowCount());
    std::array<Chunk, 2> chunks;
    std::vector<std::unique_ptr<ResultsTable::RowWriter>> writers;
    std::vector<std::string> utf8;
    const WorkProgress progress = file.takeProgress();
    // Destroyed first: its threads use what is above.
    WorkRounds rounds(m_workers - 1);
    for (unsigned t = 0; t < rounds.threads(); ++t)
        writers.push_back(std::make_unique<ResultsTable::RowWriter>(m_table));
    utf8.resize(rounds.threads());

    std::exception_ptr readError;
    auto read = [&](Chunk &chunk) {
        chunk.count = 0;
        if (!readError) {
            try {
                readChunk(file, chunk);
            } catch (...) {
                // The lines read whole before the error are still written.
                readError = std::current_exception();
            }
        }
        sortChunk(chunk, kParts);
    };
    rounds.readAhead(
        chunks, read, [](const Chunk &chunk) { return chunk.count == 0; },
        [&](const Chunk &chunk) {
            rounds.start(kParts, [&](unsigned part, unsigned thread) {
                const std::span<const std::uint32_t> lines =
                    std::span(chunk.order)
                        .subspan(chunk.partBegin[part], chunk.partBegin[part + 1] - chunk.partBegin[part]);
                pairLines(file, chunk, lines, *writers[thread], utf8[thread]);
            });
        },
        [&] {
            // Reported only here, with no thread writing the table.
            if (progress)
                progress(file.fractionRead());
        });
    if (readError)
        std::rethrow_exception(readError);
}

int PointPairing::deleteRowsWithoutSurveyY(ResultsTable &table)
{
    std::vector<bool> keep(size_t(table.rowCount()), false);
    for (int r = 1; r < table.rowCount(); ++r)
        keep[size_t(r)] = !rtl::trim(table.cell(ResultsTable::ColY1, r)).empty();
    return table.compactRows(keep);
}

void readSurveyFile(ResultsTable &table, const QString &path, int filterIndex, const WorkProgress &progress)
{
    CoordinateReader file(path, CoordinateLayout::survey(filterIndex));
    if (progress)
        file.setProgress(progress);
    file.skipHeaderLines();
    {
        PointPairing pairing(table);
        pairing.readSurvey(file);
    }
    file.close();
}
