#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

// Memory for the results table's large stores. A million-row table touches a
// few hundred megabytes; in 4 KB pages that is tens of thousands of page
// faults and a TLB miss on nearly every random row access, which cost more
// than the reading itself. So the row array and the row texts come from
// large mappings that ask for huge pages where the system grants them.
namespace tablememory {

// Large blocks (the row array): mapped on their own, huge pages advised;
// small ones from the ordinary heap.
void *allocateBlock(std::size_t bytes);
void freeBlock(void *p, std::size_t bytes);

// Row texts: carved from large chunks in 16-byte size classes, with a free
// list per class; texts beyond the largest class go to the ordinary heap.
// Thread-safe, so rows may be written from several threads at once.
void *allocateText(std::size_t bytes);
void freeText(void *p, std::size_t bytes);

// The allocators that put a container's storage there.
template<class T>
struct BlockAllocator
{
    using value_type = T;
    using is_always_equal = std::true_type;
    BlockAllocator() = default;
    template<class U>
    BlockAllocator(const BlockAllocator<U> &) noexcept {}
    T *allocate(std::size_t n) { return static_cast<T *>(allocateBlock(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { freeBlock(p, n * sizeof(T)); }
    template<class U>
    bool operator==(const BlockAllocator<U> &) const noexcept { return true; }
};

template<class T>
struct TextAllocator
{
    using value_type = T;
    using is_always_equal = std::true_type;
    TextAllocator() = default;
    template<class U>
    TextAllocator(const TextAllocator<U> &) noexcept {}
    T *allocate(std::size_t n) { return static_cast<T *>(allocateText(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { freeText(p, n * sizeof(T)); }
    template<class U>
    bool operator==(const TextAllocator<U> &) const noexcept { return true; }
};

} // namespace tablememory
