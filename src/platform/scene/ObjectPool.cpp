#include "platform/scene/ObjectPool.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TP_OBJECT_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TP_OBJECT_POOL 0
#endif
#endif
#ifndef TP_OBJECT_POOL
#define TP_OBJECT_POOL 1
#endif

namespace platform::object_pool
{
namespace
{
constexpr std::size_t Line = 64;
// Blocks up to this size come from the pool; larger objects are rare (none in the game).
constexpr std::size_t MaxBlock = 4096;
constexpr std::size_t Classes = MaxBlock / Line;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
// A huge page on x86-64 Linux, aligned to one, and few enough chunks that a level needs one or
// two of them.
constexpr std::size_t ChunkSize = std::size_t(2) << 20;
constexpr std::size_t ChunkAlign = ChunkSize;
#else
// Without huge pages (the browser's heap), smaller chunks waste less of a small memory.
constexpr std::size_t ChunkSize = std::size_t(256) << 10;
constexpr std::size_t ChunkAlign = Line;
#endif

struct FreeBlock
{
    FreeBlock* next;
};

struct Pool
{
    std::mutex mutex;
    FreeBlock* free[Classes] = {};
    char* bump = nullptr; // the rest of the newest chunk
    char* end = nullptr;
    std::vector<void*> chunks; // kept for the process's life

    void* Carve(std::size_t bytes)
    {
        if (std::size_t(end - bump) < bytes)
        {
            // The rest of the old chunk is dropped: at most one block of each size.
            void* chunk = std::aligned_alloc(ChunkAlign, ChunkSize);
            if (!chunk)
                throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
            madvise(chunk, ChunkSize, MADV_HUGEPAGE); // advice only: small pages do as well
#endif
            chunks.push_back(chunk);
            bump = static_cast<char*>(chunk);
            end = bump + ChunkSize;
        }
        void* p = bump;
        bump += bytes;
        return p;
    }
};

Pool& ThePool()
{
    // Never destroyed: objects of a static engine may be freed after it would be.
    static Pool* pool = new Pool;
    return *pool;
}

bool Pooled(std::size_t size, std::size_t align)
{
    return TP_OBJECT_POOL && size > 0 && size <= MaxBlock && align <= Line;
}
} // namespace

bool Enabled()
{
    return TP_OBJECT_POOL;
}

void* Allocate(std::size_t size, std::size_t align)
{
    if (!Pooled(size, align))
        return ::operator new(size, std::align_val_t(std::max(align, alignof(std::max_align_t))));
    const std::size_t c = (size + Line - 1) / Line - 1;
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (FreeBlock* b = pool.free[c])
    {
        pool.free[c] = b->next;
        return b;
    }
    return pool.Carve((c + 1) * Line);
}

void Free(void* p, std::size_t size, std::size_t align) noexcept
{
    if (!p)
        return;
    if (!Pooled(size, align))
    {
        ::operator delete(p, std::align_val_t(std::max(align, alignof(std::max_align_t))));
        return;
    }
    const std::size_t c = (size + Line - 1) / Line - 1;
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    FreeBlock* b = static_cast<FreeBlock*>(p);
    b->next = pool.free[c];
    pool.free[c] = b;
}
} // namespace platform::object_pool
