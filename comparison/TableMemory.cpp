#include "comparison/TableMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define TARVELO_POISON_FREED_TEXTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVELO_POISON_FREED_TEXTS 1
#endif
#endif
#ifdef TARVELO_POISON_FREED_TEXTS
#include <sanitizer/asan_interface.h>
#endif

namespace tablememory {
namespace {

constexpr std::size_t kPage = std::size_t(2) << 20; // a huge page, so a mapping can be made of them
constexpr std::size_t kBlockThreshold = std::size_t(1) << 20;
constexpr std::size_t kLargestChunk = std::size_t(64) << 20;

std::atomic<bool> g_hugePages{false};
std::atomic<bool> g_prefault{false};
std::atomic<AllocationProbe> g_probe{nullptr};

void probe()
{
    if (const AllocationProbe p = g_probe.load(std::memory_order_relaxed))
        p();
}

// Under AddressSanitizer a freed text is poisoned, so that reading a row
// left pointing at it is caught as a use after free; its free-list link is
// unpoisoned only while the arena itself reads or writes it.
void poison([[maybe_unused]] void *p, [[maybe_unused]] std::size_t bytes)
{
#ifdef TARVELO_POISON_FREED_TEXTS
    ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
}

void unpoison([[maybe_unused]] void *p, [[maybe_unused]] std::size_t bytes)
{
#ifdef TARVELO_POISON_FREED_TEXTS
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#endif
}

std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

char *mapChunk(std::size_t bytes, bool hugePages)
{
    probe();
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (g_prefault.load(std::memory_order_relaxed) ? MAP_POPULATE : 0);
    void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // Without the advice the system's own setting decides, and on a
    // machine set to "always" a table would still come in huge pages.
    ::madvise(p, bytes, hugePages ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    return static_cast<char *>(p);
}

} // namespace

Strategy strategy() { return {g_hugePages.load(), g_prefault.load()}; }

void setStrategy(Strategy s)
{
    g_hugePages = s.hugePages;
    g_prefault = s.prefault;
}

void setAllocationProbe(AllocationProbe p) { g_probe = p; }

std::size_t blockFootprint(std::size_t bytes) { return bytes < kBlockThreshold ? bytes : roundUp(bytes, kPage); }

void *allocateBlock(std::size_t bytes, bool randomAccess)
{
    if (bytes < kBlockThreshold) {
        probe();
        if (void *p = std::malloc(bytes ? bytes : 1))
            return p;
        throw std::bad_alloc();
    }
    return mapChunk(roundUp(bytes, kPage), randomAccess || g_hugePages.load(std::memory_order_relaxed));
}

void freeBlock(void *p, std::size_t bytes)
{
    if (!p)
        return;
    if (bytes < kBlockThreshold)
        std::free(p);
    else
        ::munmap(p, roundUp(bytes, kPage));
}

char *TextArena::allocate(std::size_t bytes)
{
    const std::size_t cls = bytes / Granule - 1;
    if (FreeBlock *f = m_free[cls]) {
        unpoison(f, bytes);
        m_free[cls] = f->next;
        m_live += bytes;
        return reinterpret_cast<char *>(f);
    }
    if (m_end - m_next < std::ptrdiff_t(bytes))
        addChunk();
    char *p = m_next;
    m_next += bytes;
    m_live += bytes;
    return p;
}

void TextArena::addChunk()
{
    // Chunks grow with the texts held, so a big table takes few mappings
    // and a small one little memory.
    const std::size_t bytes = std::min(std::max(kPage, roundUp(m_mapped / 4, kPage)), kLargestChunk);
    char *base = mapChunk(bytes, g_hugePages.load(std::memory_order_relaxed));
    m_chunks = new (base) Chunk{m_chunks, bytes};
    m_next = base + sizeof(Chunk);
    m_end = base + bytes;
    m_mapped += bytes;
}

void TextArena::release(char *p, std::size_t bytes)
{
    const std::size_t cls = bytes / Granule - 1;
    auto *f = reinterpret_cast<FreeBlock *>(p);
    f->next = m_free[cls];
    m_free[cls] = f;
    m_live -= bytes;
    poison(p, bytes);
}

void TextArena::releaseAll()
{
    for (Chunk *c = m_chunks; c;) {
        Chunk *next = c->next;
        // A later mapping at the same addresses must not start poisoned.
        unpoison(c, c->bytes);
        ::munmap(c, c->bytes);
        c = next;
    }
    m_chunks = nullptr;
    m_free.fill(nullptr);
    m_next = m_end = nullptr;
    m_mapped = 0;
    m_live = 0;
}

void TextArena::adopt(TextArena &other) noexcept
{
    if (other.m_chunks) {
        Chunk *last = other.m_chunks;
        while (last->next)
            last = last->next;
        last->next = m_chunks;
        m_chunks = other.m_chunks;
    }
    for (size_t cls = 0; cls < m_free.size(); ++cls)
        while (FreeBlock *f = other.m_free[cls]) {
            unpoison(f, sizeof(FreeBlock));
            other.m_free[cls] = f->next;
            f->next = m_free[cls];
            m_free[cls] = f;
            poison(f, sizeof(FreeBlock));
        }
    // What is left of other's current chunk stays unused: its pages were
    // never touched, so it costs address space only.
    m_mapped += other.m_mapped;
    m_live += other.m_live;
    other.m_chunks = nullptr;
    other.m_next = other.m_end = nullptr;
    other.m_mapped = other.m_live = 0;
}

void TextArena::swap(TextArena &other) noexcept
{
    std::swap(m_free, other.m_free);
    std::swap(m_chunks, other.m_chunks);
    std::swap(m_next, other.m_next);
    std::swap(m_end, other.m_end);
    std::swap(m_mapped, other.m_mapped);
    std::swap(m_live, other.m_live);
}

} // namespace tablememory
