// The one table of live things: slots handed out and named by `Handle<Tag>` (Handle.hpp).
//
// - A slot's generation is odd while it is in use and even while it is free. It starts at 0, so
//   the empty handle never names a live slot; releasing bumps it, so every handle to what the
//   slot held goes stale, and a stale or empty handle reads as empty (Get gives null, Release
//   does nothing). After 2^31 reuses of one slot the generation wraps through 0, never to it.
// - Free slots are handed out again last-freed first, so a pool that shrinks and grows again
//   touches the same few slots.
// - A slot keeps the value its last user left in it: the owner resets what it needs, and can keep
//   a buffer across reuse instead of allocating it again.
// - Values live in chunks that never move: a reference to one stays valid while the pool grows,
//   so code called from inside an update may start things without pulling the ground from under
//   its caller. An empty T (a pool of generations only) stores no values at all.
// - Once Reserve(n) has run, a pool of at most n slots allocates nothing.
#pragma once

#include "common/Handle.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

template <class T, class Tag = T>
class SlotPool
{
public:
    using HandleType = Handle<Tag>;
    static constexpr bool StoresValues = !std::is_empty_v<T>;

    SlotPool() = default;
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    HandleType Acquire()
    {
        uint32_t index;
        if (!free_.empty())
        {
            index = free_.back();
            free_.pop_back();
        }
        else
        {
            index = static_cast<uint32_t>(generations_.size());
            if constexpr (StoresValues)
                if ((index >> ChunkBits) == chunks_.size())
                    chunks_.push_back(std::make_unique<T[]>(ChunkSize));
            generations_.push_back(0);
        }
        ++live_;
        return {index, ++generations_[index]};
    }

    // Ends the handle's slot; false, doing nothing, when the handle is empty or stale.
    bool Release(HandleType h)
    {
        if (!IsLive(h))
            return false;
        ++generations_[h.index];
        free_.push_back(h.index);
        --live_;
        return true;
    }

    bool IsLive(HandleType h) const
    {
        return h.index < generations_.size() && generations_[h.index] == h.generation && (h.generation & 1u);
    }

    T* Get(HandleType h) requires StoresValues { return IsLive(h) ? &Value(h.index) : nullptr; }
    const T* Get(HandleType h) const requires StoresValues { return IsLive(h) ? &Value(h.index) : nullptr; }

    // By index, for owners that keep arrays beside the pool; any index below Size(), in use or not.
    T& operator[](uint32_t index) requires StoresValues { return Value(index); }
    const T& operator[](uint32_t index) const requires StoresValues { return Value(index); }
    bool InUse(uint32_t index) const { return generations_[index] & 1u; }
    // The handle of a slot in use.
    HandleType HandleAt(uint32_t index) const { return {index, generations_[index]}; }

    // Slots made so far, in use or free: every index is below it.
    uint32_t Size() const { return static_cast<uint32_t>(generations_.size()); }
    uint32_t LiveCount() const { return live_; }
    // The generation of every slot, Size() of them; valid until the next Acquire.
    const uint32_t* Generations() const { return generations_.data(); }

    void Reserve(uint32_t slots)
    {
        generations_.reserve(slots);
        free_.reserve(slots);
        if constexpr (StoresValues)
        {
            const size_t chunks = (size_t(slots) + ChunkSize - 1) >> ChunkBits;
            chunks_.reserve(chunks);
            while (chunks_.size() < chunks)
                chunks_.push_back(std::make_unique<T[]>(ChunkSize));
        }
    }

private:
    friend struct SlotPoolProbe; // tests set generations near the wrap

    static constexpr uint32_t ChunkBits = 8;
    static constexpr uint32_t ChunkSize = 1u << ChunkBits;

    T& Value(uint32_t index) const { return chunks_[index >> ChunkBits][index & (ChunkSize - 1)]; }

    std::vector<uint32_t> generations_;
    std::vector<uint32_t> free_; // the last freed on top
    std::vector<std::unique_ptr<T[]>> chunks_;
    uint32_t live_ = 0;
};
