#pragma once

#include <array>
#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

// Memory for the results table's large stores. A million-row table holds a
// few hundred megabytes in tens of millions of small texts: from the
// ordinary heap that is a header and a rounding per text, and a clear leaves
// the heap as large as it was. So the row array comes from mappings of its
// own and the row texts from a per-table arena that gives its chunks back
// when the table shrinks.
namespace tablememory {

// How the large mappings are backed; the default is the measured winner
// (README, Performance). Benchmarks switch it to compare.
struct Strategy
{
    bool hugePages = false; // advise transparent huge pages on each mapping
    bool prefault = false;  // fault a mapping's pages in when it is made
};
Strategy strategy();
void setStrategy(Strategy s);

// For tests: called before every block and mapping below is taken from the
// system; a probe that throws std::bad_alloc stands for the system refusing
// it. nullptr, the default: none.
using AllocationProbe = void (*)();
void setAllocationProbe(AllocationProbe probe);

// Large blocks (the row array, pairing's index): mapped on their own; small
// ones from the ordinary heap. An index read at random over its whole span
// asks for huge pages whatever the strategy: fewer TLB misses.
void *allocateBlock(std::size_t bytes, bool randomAccess = false);
void freeBlock(void *p, std::size_t bytes);

// Bytes that a block of the given size takes from the system.
std::size_t blockFootprint(std::size_t bytes);

template<class T, bool RandomAccess = false>
struct BlockAllocator
{
    using value_type = T;
    using is_always_equal = std::true_type;
    template<class U>
    struct rebind
    {
        using other = BlockAllocator<U, RandomAccess>;
    };
    BlockAllocator() = default;
    template<class U>
    BlockAllocator(const BlockAllocator<U, RandomAccess> &) noexcept
    {}
    T *allocate(std::size_t n) { return static_cast<T *>(allocateBlock(n * sizeof(T), RandomAccess)); }
    void deallocate(T *p, std::size_t n) noexcept { freeBlock(p, n * sizeof(T)); }
    template<class U>
    bool operator==(const BlockAllocator<U, RandomAccess> &) const noexcept
    {
        return true;
    }
};

// Texts of one table: carved from chunks in 8-byte size classes up to
// LargestText bytes, with a free list per class. Not thread-safe: a table is
// written from one thread.
class TextArena final
{
public:
    static constexpr std::size_t Granule = 8;
    static constexpr std::size_t LargestText = 2040;

    TextArena() = default;
    ~TextArena() { releaseAll(); }
    TextArena(const TextArena &) = delete;
    TextArena &operator=(const TextArena &) = delete;

    // bytes: a multiple of Granule, at most LargestText.
    char *allocate(std::size_t bytes);
    void release(char *p, std::size_t bytes);
    // Gives every chunk back; every text carved from them is gone.
    void releaseAll();

    void swap(TextArena &other) noexcept;
    // Takes over other's chunks and their texts, which stay where they are;
    // other is left empty. Allocates nothing, so rows that already point
    // into other's texts can always be handed over.
    void adopt(TextArena &other) noexcept;

    // Bytes mapped from the system, and bytes of live texts in them.
    std::size_t reserved() const { return m_mapped; }
    std::size_t inUse() const { return m_live; }

private:
    struct FreeBlock
    {
        FreeBlock *next;
    };
    // The first bytes of every chunk: the arena's chunks are a list kept in
    // themselves, so taking another arena's over needs no memory.
    struct Chunk
    {
        Chunk *next;
        std::size_t bytes;
    };
    static_assert(sizeof(Chunk) % Granule == 0);

    void addChunk();

    std::array<FreeBlock *, LargestText / Granule> m_free{};
    Chunk *m_chunks = nullptr;
    char *m_next = nullptr;
    char *m_end = nullptr;
    std::size_t m_mapped = 0;
    std::size_t m_live = 0;
};

} // namespace tablememory
