// Where scene objects and components live: blocks of whole cache lines carved from large chunks,
// a free list per size, the chunks kept for the next objects of that size. A park of fifty
// thousand objects then packs each object's lines beside its neighbours' instead of scattering
// them among strings and vectors over the heap, so a frame that visits thousands of them touches
// fewer pages; on Linux the chunks ask for huge pages as well.
//
// The sanitizer build leaves objects to the global allocator, whose freed memory it watches.
#pragma once

#include <cstddef>
#include <new>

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

// Class-specific allocation through the pool, for a class whose objects are deleted through a
// pointer to it (its destructor virtual when others derive from it): the size given back is the
// object's own, so each size keeps its own free list.
#define TP_POOLED_ALLOCATION                                                                                 \
    static void* operator new(std::size_t size)                                                              \
    {                                                                                                        \
        return ::platform::object_pool::Allocate(size);                                                      \
    }                                                                                                        \
    static void* operator new(std::size_t size, std::align_val_t align)                                      \
    {                                                                                                        \
        return ::platform::object_pool::Allocate(size, static_cast<std::size_t>(align));                     \
    }                                                                                                        \
    static void operator delete(void* p, std::size_t size) noexcept                                          \
    {                                                                                                        \
        ::platform::object_pool::Free(p, size);                                                              \
    }                                                                                                        \
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept                  \
    {                                                                                                        \
        ::platform::object_pool::Free(p, size, static_cast<std::size_t>(align));                             \
    }
