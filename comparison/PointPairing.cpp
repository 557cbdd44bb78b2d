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
    return std::uint32_t(mix(h));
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
                if (slot.hash == h && table.cell(ResultsTable::ColPoint, slot.row) == table.cell(ResultsTable::ColPoint, r)) {
                    m_next[size_t(r)] = slot.row;
                    slot.row = r;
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
        if (s.hash == hash && m_table.cell(ResultsTable::ColPoint, s.row) == key)
            return &s;
    }
}

// Survey lines are paired in batches: each line's slot, then its row's
// record, then the row's texts are fetched for the whole batch before any is
// used, so the cache misses of a shuffled survey overlap instead of queueing.
// The lines are still applied one by one in file order.
namespace {
constexpr size_t kBatch = 32;
}

size_t PointPairing::readBatch(CoordinateReader &file)
{
    using L = CoordinateLayout;
    constexpr std::array<L::Field, 5> kFields = {L::Name, L::X, L::Y, L::Z, L::Description};
    m_batchText.clear();
    m_batchCount = 0;
    while (m_batchCount < kBatch && !file.atEnd()) {
        file.readPointLine();
        Pending &p = m_batch[m_batchCount];
        p.bounds[0] = std::uint32_t(m_batchText.size());
        for (size_t f = 0; f < kFields.size(); ++f) {
            file.appendFieldUtf8(kFields[f], m_batchText);
            p.bounds[f + 1] = std::uint32_t(m_batchText.size());
        }
        p.hash = hashName(std::string_view(m_batchText).substr(p.bounds[0], p.bounds[1] - p.bounds[0]));
        __builtin_prefetch(&m_slots[p.hash & m_mask]);
        ++m_batchCount;
    }
    return m_batchCount;
}

void PointPairing::pairBatch(size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        Pending &p = m_batch[i];
        p.row = 0;
        for (std::uint32_t s = p.hash & m_mask; m_slots[s].row != 0; s = (s + 1) & m_mask)
            if (m_slots[s].hash == p.hash) {
                p.row = m_slots[s].row;
                m_table.prefetchRow(p.row);
                break;
            }
    }
    for (size_t i = 0; i < count; ++i)
        if (m_batch[i].row != 0)
            m_table.prefetchRowTexts(m_batch[i].row);
    const std::string_view text(m_batchText);
    for (size_t i = 0; i < count; ++i) {
        const Pending &p = m_batch[i];
        if (p.row == 0)
            continue; // a name that no row carries: the line is ignored
        const Slot *s = find(text.substr(p.bounds[0], p.bounds[1] - p.bounds[0]), p.hash);
        if (!s)
            continue;
        std::array<std::string_view, 4> cells;
        for (size_t c = 0; c < cells.size(); ++c)
            cells[c] = text.substr(p.bounds[c + 1], p.bounds[c + 2] - p.bounds[c + 1]);
        for (std::int32_t r = s->row; r != 0; r = m_next[size_t(r)])
            m_table.setCells(ResultsTable::ColX1, r, cells);
    }
}

void PointPairing::readSurvey(CoordinateReader &file)
{
    m_batch.resize(kBatch);
    for (;;) {
        size_t count = 0;
        try {
            count = readBatch(file);
        } catch (...) {
            // A read error keeps what the lines before it wrote, as pairing
            // them one by one would have: the batch read so far is paired.
            pairBatch(m_batchCount);
            throw;
        }
        if (count == 0)
            return;
        pairBatch(count);
    }
}

int PointPairing::deleteRowsWithoutSurveyY(ResultsTable &table)
{
    std::vector<bool> keep(size_t(table.rowCount()), false);
    for (int r = 1; r < table.rowCount(); ++r)
        keep[size_t(r)] = !rtl::trim(table.cell(ResultsTable::ColY1, r)).empty();
    return table.compactRows(keep);
}

void readSurveyFile(ResultsTable &table, const QString &path, int filterIndex)
{
    CoordinateReader file(path, CoordinateLayout::survey(filterIndex));
    file.skipHeaderLines();
    {
        PointPairing pairing(table);
        pairing.readSurvey(file);
    }
    file.close();
}
