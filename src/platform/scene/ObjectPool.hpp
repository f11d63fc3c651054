// Where scene objects and components live: blocks of whole cache lines carved from large chunks,
// a freed block kept on a list for the next object of its size, the chunks kept for the
// process. A park of fifty thousand objects then packs each object's lines beside its
// neighbours' instead of scattering them among strings and vectors over the heap, so a frame
// that visits thousands of them touches fewer pages; on Linux the chunks ask for huge pages too.
//
// The sanitizer build leaves objects to the global allocator, whose freed memory it watches.
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <vector>

namespace platform::object_pool
{
// A block of at least `size` bytes aligned to 64 (or to `align`, when larger, from the global
// allocator).
void* Allocate(std::size_t size, std::size_t align = alignof(std::max_align_t));
// `size` and `align` as given to Allocate.
void Free(void* p, std::size_t size, std::size_t align = alignof(std::max_align_t)) noexcept;
// False in the sanitizer build, where every block comes from the global allocator.
bool Enabled();
} // namespace platform::object_pool

namespace platform
{
// A base whose derived classes allocate through the pool, for classes whose objects are deleted
// through a pointer to them (their destructor virtual when others derive from them): the size
// given back is the object's own, so each size keeps its own free list.
struct PooledAllocation
{
    static void* operator new(std::size_t size) { return object_pool::Allocate(size); }
    static void* operator new(std::size_t size, std::align_val_t align)
    {
        return object_pool::Allocate(size, static_cast<std::size_t>(align));
    }
    static void operator delete(void* p, std::size_t size) noexcept { object_pool::Free(p, size); }
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept
    {
        object_pool::Free(p, size, static_cast<std::size_t>(align));
    }
};

// For the small arrays an object reads every frame (a transform's children, an animator's
// bindings), which would otherwise lie wherever the heap put them.
template <class T>
struct PoolAllocator
{
    using value_type = T;

    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(object_pool::Allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { object_pool::Free(p, n * sizeof(T), alignof(T)); }

    friend bool operator==(const PoolAllocator&, const PoolAllocator&) { return true; }
};

template <class T>
using PoolVector = std::vector<T, PoolAllocator<T>>;
} // namespace platform
