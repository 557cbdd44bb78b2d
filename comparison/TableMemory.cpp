#include "comparison/TableMemory.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <sys/mman.h>
#include <vector>

namespace tablememory {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kBlockThreshold = std::size_t(1) << 20;
constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargestText = 512;
constexpr std::size_t kClasses = kLargestText / kGranule;

std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

void *mapHuge(std::size_t bytes)
{
    void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    ::madvise(p, bytes, MADV_HUGEPAGE);
    return p;
}

class TextArena
{
public:
    void *allocate(std::size_t bytes)
    {
        const std::size_t size = roundUp(bytes, kGranule);
        const std::size_t cls = size / kGranule - 1;
        std::lock_guard lock(m_mutex);
        if (FreeBlock *f = m_free[cls]) {
            m_free[cls] = f->next;
            return f;
        }
        if (m_end - m_next < std::ptrdiff_t(size)) {
            // Chunks grow with the texts held, so a big table takes few mappings
            // and a small one little memory.
            const std::size_t chunk = std::min<std::size_t>(std::max(kHugePage, roundUp(m_mapped / 4, kHugePage)),
                                                            std::size_t(64) << 20);
            m_next = static_cast<char *>(mapHuge(chunk));
            m_end = m_next + chunk;
            m_mapped += chunk;
        }
        void *p = m_next;
        m_next += size;
        return p;
    }

    void release(void *p, std::size_t bytes)
    {
        const std::size_t cls = roundUp(bytes, kGranule) / kGranule - 1;
        std::lock_guard lock(m_mutex);
        auto *f = static_cast<FreeBlock *>(p);
        f->next = m_free[cls];
        m_free[cls] = f;
    }

private:
    struct FreeBlock
    {
        FreeBlock *next;
    };

    std::mutex m_mutex;
    std::array<FreeBlock *, kClasses> m_free{};
    char *m_next = nullptr;
    char *m_end = nullptr;
    std::size_t m_mapped = 0;
};

// Never destroyed: texts may be released by tables that outlive main.
TextArena &arena()
{
    static TextArena *a = new TextArena;
    return *a;
}

} // namespace

void *allocateBlock(std::size_t bytes)
{
    if (bytes < kBlockThreshold) {
        if (void *p = std::malloc(bytes ? bytes : 1))
            return p;
        throw std::bad_alloc();
    }
    return mapHuge(roundUp(bytes, kHugePage));
}

void freeBlock(void *p, std::size_t bytes)
{
    if (!p)
        return;
    if (bytes < kBlockThreshold)
        std::free(p);
    else
        ::munmap(p, roundUp(bytes, kHugePage));
}

void *allocateText(std::size_t bytes)
{
    bytes = std::max<std::size_t>(bytes, 1);
    if (bytes > kLargestText) {
        if (void *p = std::malloc(bytes))
            return p;
        throw std::bad_alloc();
    }
    return arena().allocate(bytes);
}

void freeText(void *p, std::size_t bytes)
{
    bytes = std::max<std::size_t>(bytes, 1);
    if (!p)
        return;
    if (bytes > kLargestText)
        std::free(p);
    else
        arena().release(p, bytes);
}

} // namespace tablememory
