// The broadphase: a uniform grid over the ground plane (x, z), hashed into a flat bucket table
// and rebuilt from scratch each step by counting sort. Height is left to the exact box test.
//
// Boxes spanning more than `MaxCells` cells (floors, large zones) go to a short list that every
// query visits instead of being copied into hundreds of cells. Rebuilding costs a pass over the
// boxes and allocates only while the tables grow.
#pragma once

#include "platform/physics/Bounds.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform::collision
{
class SpatialHash
{
public:
    static constexpr int MaxCells = 64;

    float CellSize() const { return cellSize_; }
    void SetCellSize(float size)
    {
        cellSize_ = size > 0.01f ? size : 0.01f;
        inv_ = 1.0f / cellSize_;
    }

    // Ids with `live[i]` false are left out.
    void Build(const std::vector<Bounds>& boxes, const std::vector<uint8_t>& live)
    {
        size_t n = boxes.size();
        ranges_.resize(n);
        large_.clear();
        size_t total = 0;
        for (size_t i = 0; i < n; ++i)
        {
            Range& r = ranges_[i];
            r = {};
            if (!live[i])
                continue;
            r = RangeOf(boxes[i]);
            long cells = long(r.x1 - r.x0 + 1) * long(r.z1 - r.z0 + 1);
            if (cells > MaxCells)
            {
                r.large = true;
                large_.push_back(static_cast<uint32_t>(i));
                continue;
            }
            r.used = true;
            total += size_t(cells);
        }
        size_t buckets = 64;
        while (buckets < total * 2)
            buckets <<= 1;
        mask_ = static_cast<uint32_t>(buckets - 1);
        start_.assign(buckets + 1, 0);
        for (size_t i = 0; i < n; ++i)
            ForCells(ranges_[i], [&](uint32_t h) { ++start_[h + 1]; });
        for (size_t b = 0; b < buckets; ++b)
            start_[b + 1] += start_[b];
        cursor_.assign(start_.begin(), start_.end() - 1);
        entries_.resize(total);
        for (size_t i = 0; i < n; ++i)
            ForCells(ranges_[i], [&](uint32_t h) { entries_[cursor_[h]++] = static_cast<uint32_t>(i); });
    }

    bool IsLarge(uint32_t id) const { return ranges_[id].large; }
    const std::vector<uint32_t>& Large() const { return large_; }

    // Visits the ids sharing a bucket with `id`'s cells (an id may come more than once, and
    // hash collisions bring strangers), then every large id.
    template <class Fn>
    void Query(uint32_t id, Fn&& fn) const
    {
        ForCells(ranges_[id],
                 [&](uint32_t h)
                 {
                     for (uint32_t e = start_[h], end = start_[h + 1]; e < end; ++e)
                         fn(entries_[e]);
                 });
        for (uint32_t l : large_)
            fn(l);
    }

private:
    struct Range
    {
        int32_t x0 = 0, x1 = -1, z0 = 0, z1 = -1;
        bool used = false;
        bool large = false;
    };

    int32_t Cell(float v) const
    {
        // Far-away coordinates share edge cells rather than overflow.
        float c = std::floor(v * inv_);
        if (std::isnan(c))
            c = 0;
        return static_cast<int32_t>(std::clamp(c, -1048576.0f, 1048576.0f));
    }
    Range RangeOf(const Bounds& b) const
    {
        return {Cell(b.min.x), Cell(b.max.x), Cell(b.min.z), Cell(b.max.z)};
    }
    uint32_t Hash(int32_t x, int32_t z) const
    {
        return ((static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(z) * 19349663u)) & mask_;
    }
    template <class Fn>
    void ForCells(const Range& r, Fn&& fn) const
    {
        if (!r.used)
            return;
        for (int32_t x = r.x0; x <= r.x1; ++x)
            for (int32_t z = r.z0; z <= r.z1; ++z)
                fn(Hash(x, z));
    }

    float cellSize_ = 4.0f;
    float inv_ = 0.25f;
    uint32_t mask_ = 0;
    std::vector<Range> ranges_;
    std::vector<uint32_t> large_;
    std::vector<uint32_t> start_, cursor_, entries_;
};
} // namespace platform::collision
