#include "comparison/PointPairing.h"

#include "comparison/CoordinateReader.h"
#include "comparison/ResultsTable.h"
#include "platform/Conversions.h"
#include "platform/Cp1252.h"

#include <algorithm>
#include <barrier>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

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
constexpr unsigned kMaxWorkers = 8;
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
        m_workers = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers);
    // Two slots for three rows: short probes, and a third less memory than
    // a power of two above twice the rows would take.
    const size_t capacity = std::max<size_t>(16, size_t(rows) + size_t(rows) / 2);
    m_slots.resize(capacity);
    m_capacity = std::uint32_t(capacity);
    // From the last row up, so that each name's chain runs in table order;
    // hashes go a block ahead so the slots' cache misses overlap.
    constexpr int kBlock = 64;
    std::array<std::uint32_t, kBlock> hashes;
    for (int top = rows - 1; top >= 1; top -= kBlock) {
        const int count = std::min(kBlock, top);
        for (int i = 0; i < count; ++i) {
            hashes[size_t(i)] = hashName(table.cell(ResultsTable::ColPoint, top - i));
            __builtin_prefetch(&m_slots[home(hashes[size_t(i)])], 1);
        }
        for (int i = 0; i < count; ++i) {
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
        p.begin = std::uint32_t(chunk.text.size());
        file.appendPointLine(chunk.text);
        p.end = std::uint32_t(chunk.text.size());
        // The name here, for the worker it falls to; the other fields there.
        p.nameBegin = std::uint32_t(chunk.names.size());
        cp1252::appendUtf8(chunk.names, file.field(CoordinateLayout::Name));
        p.nameEnd = std::uint32_t(chunk.names.size());
        p.hash = hashName(std::string_view(chunk.names).substr(p.nameBegin, p.nameEnd - p.nameBegin));
        ++chunk.count;
    }
}

// A shuffled survey finds its rows all over the table: each line's slot,
// then its row's record, then the row's texts are fetched a few lines
// before they are used, so that the cache misses overlap instead of
// queueing.
template<class Writer>
void PointPairing::pairLines(const CoordinateReader &file, const Chunk &chunk, unsigned part, unsigned parts,
                             Writer &writer, Scratch &scratch) const
{
    using L = CoordinateLayout;
    constexpr std::array<L::Field, 4> kSurveyFields = {L::X, L::Y, L::Z, L::Description};
    std::vector<std::uint32_t> &mine = scratch.mine;
    mine.clear();
    for (size_t i = 0; i < chunk.count; ++i)
        if (partOf(chunk.lines[i].hash, parts) == part)
            mine.push_back(std::uint32_t(i));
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
        scratch.utf8.clear();
        for (size_t f = 0; f < kSurveyFields.size(); ++f) {
            cp1252::appendUtf8(scratch.utf8, file.field(line, kSurveyFields[f]));
            bounds[f + 1] = scratch.utf8.size();
        }
        std::array<std::string_view, 4> cells;
        for (size_t c = 0; c < cells.size(); ++c)
            cells[c] = std::string_view(scratch.utf8).substr(bounds[c], bounds[c + 1] - bounds[c]);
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
    Scratch scratch;
    for (;;) {
        try {
            readChunk(file, chunk);
        } catch (...) {
            // A read error keeps what the lines before it wrote, as pairing
            // them one by one would have.
            pairLines(file, chunk, 0, 1, m_table, scratch);
            throw;
        }
        if (chunk.count == 0)
            return;
        pairLines(file, chunk, 0, 1, m_table, scratch);
    }
}

// The calling thread reads the next chunk while the workers write the rows
// of the one before, each worker the names that fall to it.
void PointPairing::readSurveyOnWorkers(CoordinateReader &file)
{
    const unsigned parts = m_workers;
    m_table.storeRows(m_table.rowCount());
    std::array<Chunk, 2> chunks;
    size_t current = 0;
    bool stop = false;
    std::mutex errorLock;
    std::exception_ptr workerError;
    std::barrier sync(std::ptrdiff_t(parts) + 1);
    {
        std::vector<std::unique_ptr<ResultsTable::RowWriter>> writers;
        for (unsigned w = 0; w < parts; ++w)
            writers.push_back(std::make_unique<ResultsTable::RowWriter>(m_table));
        auto work = [&](unsigned part) {
            Scratch scratch;
            for (;;) {
                sync.arrive_and_wait(); // a chunk is ready, or the end
                if (stop)
                    return;
                try {
                    pairLines(file, chunks[current], part, parts, *writers[part], scratch);
                } catch (...) {
                    const std::lock_guard lock(errorLock);
                    if (!workerError)
                        workerError = std::current_exception();
                }
                sync.arrive_and_wait(); // done with it
            }
        };
        std::vector<std::jthread> threads;
        threads.reserve(parts);
        try {
            for (unsigned w = 0; w < parts; ++w)
                threads.emplace_back(work, w);
        } catch (...) {
            // The workers started are let go; the lines are then written here.
            stop = true;
            for (size_t w = threads.size(); w < parts; ++w)
                sync.arrive_and_drop();
            sync.arrive_and_wait();
            threads.clear();
            writers.clear();
            m_workers = 1;
            readSurvey(file);
            return;
        }

        std::exception_ptr readError;
        auto read = [&](Chunk &chunk) {
            if (readError) {
                chunk.count = 0;
                return;
            }
            try {
                readChunk(file, chunk);
            } catch (...) {
                // The lines read whole before the error are still written.
                readError = std::current_exception();
            }
        };
        read(chunks[0]);
        while (chunks[current].count > 0) {
            sync.arrive_and_wait(); // the workers take chunks[current]
            read(chunks[current ^ 1]);
            sync.arrive_and_wait(); // and are done with it
            if (workerError)
                break;
            current ^= 1;
        }
        stop = true;
        sync.arrive_and_wait();
        threads.clear();
        // The writers hand their rows' texts to the table as they go.
        writers.clear();
        if (workerError)
            std::rethrow_exception(workerError);
        if (readError)
            std::rethrow_exception(readError);
    }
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
