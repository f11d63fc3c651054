// A map from a pair key to a pair index, open addressing with linear probing: inserting and
// erasing never allocate once the table has grown to the park's number of overlaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::collision
{
class PairMap
{
public:
    // Keys are never 0 (that marks an empty slot).
    uint32_t* Find(uint64_t key)
    {
        if (slots_.empty())
            return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & mask_)
        {
            if (slots_[i].key == key)
                return &slots_[i].value;
            if (slots_[i].key == 0)
                return nullptr;
        }
    }

    void Insert(uint64_t key, uint32_t value)
    {
        if ((count_ + 1) * 2 > slots_.size())
            Grow();
        size_t i = Home(key);
        while (slots_[i].key != 0 && slots_[i].key != key)
            i = (i + 1) & mask_;
        if (slots_[i].key == 0)
            ++count_;
        slots_[i] = {key, value};
    }

    void Erase(uint64_t key)
    {
        if (slots_.empty())
            return;
        size_t i = Home(key);
        while (slots_[i].key != key)
        {
            if (slots_[i].key == 0)
                return;
            i = (i + 1) & mask_;
        }
        // Backward shift: pull later entries of the probe run into the hole, so no tombstones.
        for (size_t j = (i + 1) & mask_; slots_[j].key != 0; j = (j + 1) & mask_)
        {
            size_t h = Home(slots_[j].key);
            bool stays = (i < j) ? (h > i && h <= j) : (h > i || h <= j);
            if (stays)
                continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i] = {};
        --count_;
    }

    size_t Size() const { return count_; }

private:
    struct Slot
    {
        uint64_t key = 0;
        uint32_t value = 0;
    };

    size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }

    void Grow()
    {
        std::vector<Slot> old;
        old.swap(slots_);
        size_t size = old.empty() ? 256 : old.size() * 2;
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        shift_ = 64;
        for (size_t s = size; s > 1; s >>= 1)
            --shift_;
        count_ = 0;
        for (const Slot& s : old)
            if (s.key != 0)
                Insert(s.key, s.value);
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
    size_t mask_ = 0;
    int shift_ = 64;
};
} // namespace platform::collision
