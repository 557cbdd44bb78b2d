#include "comparison/PointPairing.h"

#include "comparison/CoordinateReader.h"
#include "comparison/ResultsTable.h"
#include "platform/Conversions.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

} // namespace

PointPairing::PointPairing(ResultsTable &table) : m_table(table)
{
    const int rows = table.rowCount();
    const size_t capacity = std::bit_ceil(std::max<size_t>(16, size_t(rows) * 2));
    m_slots.resize(capacity);
    m_mask = std::uint32_t(capacity - 1);
    m_next.assign(size_t(rows), 0);
    // From the last row up, so that each name's chain runs in table order;
    // hashes go a block ahead so the slots' cache misses overlap.
    constexpr int kBlock = 64;
    std::array<std::uint32_t, kBlock> hashes;
    for (int top = rows - 1; top >= 1; top -= kBlock) {
        const int count = std::min(kBlock, top);
        for (int i = 0; i < count; ++i) {
            hashes[size_t(i)] = hashName(table.cell(ResultsTable::ColPoint, top - i));
            __builtin_prefetch(&m_slots[hashes[size_t(i)] & m_mask], 1);
        }
        for (int i = 0; i < count; ++i) {
            const int r = top - i;
            const std::uint32_t h = hashes[size_t(i)];
            for (std::uint32_t s = h & m_mask;; s = (s + 1) & m_mask) {
                Slot &slot = m_slots[s];
                if (slot.row == 0) {
                    slot = {h, r};
                    break;
                }
                if ((slot.hash & ~kSharedName) == h
                    && table.cell(ResultsTable::ColPoint, slot.row) == table.cell(ResultsTable::ColPoint, r)) {
                    m_next[size_t(r)] = slot.row;
                    slot.row = r;
                    slot.hash |= kSharedName;
                    break;
                }
            }
        }
    }
}

const PointPairing::Slot *PointPairing::find(std::string_view key, std::uint32_t hash) const
{
    for (std::uint32_t i = hash & m_mask;; i = (i + 1) & m_mask) {
        const Slot &s = m_slots[i];
        if (s.row == 0)
            return nullptr;
        if ((s.hash & ~kSharedName) == hash && m_table.cell(ResultsTable::ColPoint, s.row) == key)
            return &s;
    }
}

// Survey lines are paired in batches that pass through stages: each line's
// slot, then its row's record, then the row's texts are fetched a batch
// before they are used, so the cache misses of a shuffled survey overlap
// instead of queueing. The lines are still applied one by one in file order.
void PointPairing::readBatch(CoordinateReader &file, Batch &batch)
{
    using L = CoordinateLayout;
    constexpr std::array<L::Field, 5> kFields = {L::Name, L::X, L::Y, L::Z, L::Description};
    batch.text.clear();
    batch.count = 0;
    while (batch.count < BatchLines && !file.atEnd()) {
        file.readPointLine();
        Pending &p = batch.lines[batch.count];
        p.bounds[0] = std::uint32_t(batch.text.size());
        for (size_t f = 0; f < kFields.size(); ++f) {
            file.appendFieldUtf8(kFields[f], batch.text);
            p.bounds[f + 1] = std::uint32_t(batch.text.size());
        }
        p.hash = hashName(std::string_view(batch.text).substr(p.bounds[0], p.bounds[1] - p.bounds[0]));
        p.row = 0;
        __builtin_prefetch(&m_slots[p.hash & m_mask]);
        ++batch.count;
    }
}

void PointPairing::resolveBatch(Batch &batch)
{
    for (size_t i = 0; i < batch.count; ++i) {
        Pending &p = batch.lines[i];
        for (std::uint32_t s = p.hash & m_mask; m_slots[s].row != 0; s = (s + 1) & m_mask)
            if ((m_slots[s].hash & ~kSharedName) == p.hash) {
                p.row = m_slots[s].row;
                m_table.prefetchRow(p.row);
                break;
            }
    }
}

void PointPairing::fetchBatch(const Batch &batch)
{
    for (size_t i = 0; i < batch.count; ++i)
        if (batch.lines[i].row != 0)
            m_table.prefetchRowTexts(batch.lines[i].row);
}

void PointPairing::pairBatch(const Batch &batch)
{
    const std::string_view text(batch.text);
    for (size_t i = 0; i < batch.count; ++i) {
        const Pending &p = batch.lines[i];
        if (p.row == 0)
            continue; // a name that no row carries: the line is ignored
        const Slot *s = find(text.substr(p.bounds[0], p.bounds[1] - p.bounds[0]), p.hash);
        if (!s)
            continue;
        std::array<std::string_view, 4> cells;
        for (size_t c = 0; c < cells.size(); ++c)
            cells[c] = text.substr(p.bounds[c + 1], p.bounds[c + 2] - p.bounds[c + 1]);
        if (!(s->hash & kSharedName)) {
            m_table.setCells(ResultsTable::ColX1, s->row, cells);
            continue;
        }
        for (std::int32_t r = s->row; r != 0; r = m_next[size_t(r)])
            m_table.setCells(ResultsTable::ColX1, r, cells);
    }
}

void PointPairing::readSurvey(CoordinateReader &file)
{
    m_ring.resize(Stages);
    size_t read = 0, resolved = 0, fetched = 0, paired = 0;
    // Each stage stays lag batches behind the one before; with lag 0 every
    // batch read goes through all of them.
    auto advance = [&](size_t lag) {
        for (; resolved + lag < read; ++resolved)
            resolveBatch(m_ring[resolved % Stages]);
        for (; fetched + 2 * lag < read; ++fetched)
            fetchBatch(m_ring[fetched % Stages]);
        for (; paired + 3 * lag < read; ++paired)
            pairBatch(m_ring[paired % Stages]);
    };
    for (;;) {
        Batch &batch = m_ring[read % Stages];
        try {
            readBatch(file, batch);
        } catch (...) {
            // A read error keeps what the lines before it wrote, as pairing
            // them one by one would have.
            if (batch.count > 0)
                ++read;
            advance(0);
            throw;
        }
        if (batch.count == 0)
            break;
        ++read;
        advance(1);
    }
    advance(0);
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
