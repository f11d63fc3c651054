// The broadphase: a uniform grid over the ground plane (x, z), rebuilt from scratch each step
// by counting sort. Height is left to the exact box test.
//
// When the occupied cells span a modest rectangle (a park), the grid is a dense array over it;
// colliders scattered far apart fall back to hashing the cells into a table of buckets. Boxes
// spanning more than `MaxCells` cells (floors, large zones) go to a short list that every query
// visits instead of being copied into many cells. Rebuilding allocates only while tables grow.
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

    // Ids with `live[i]` false are left out. The passes after the first visit only the ids kept,
    // and only the ranges of the last build's ids are cleared: a grid of the few colliders that
    // move costs little beside many slots of still or free ones.
    void Build(const std::vector<Bounds>& boxes, const std::vector<uint8_t>& live)
    {
        const size_t n = boxes.size();
        for (uint32_t i : members_)
            if (i < ranges_.size())
                ranges_[i] = {};
        ranges_.resize(n);
        members_.clear();
        for (size_t i = 0; i < n; ++i)
            if (live[i])
                members_.push_back(static_cast<uint32_t>(i));
        large_.clear();
        size_t total = 0;
        int32_t minX = INT32_MAX, minZ = INT32_MAX, maxX = INT32_MIN, maxZ = INT32_MIN;
        for (uint32_t i : members_)
        {
            Range& r = ranges_[i];
            r = RangeOf(boxes[i]);
            int64_t cells = int64_t(r.x1 - r.x0 + 1) * int64_t(r.z1 - r.z0 + 1);
            if (cells > MaxCells)
            {
                r.large = true;
                large_.push_back(static_cast<uint32_t>(i));
                continue;
            }
            r.used = true;
            total += size_t(cells);
            minX = std::min(minX, r.x0);
            maxX = std::max(maxX, r.x1);
            minZ = std::min(minZ, r.z0);
            maxZ = std::max(maxZ, r.z1);
        }

        size_t slots;
        int64_t spanX = total ? int64_t(maxX) - minX + 1 : 1, spanZ = total ? int64_t(maxZ) - minZ + 1 : 1;
        dense_ = spanX * spanZ <= int64_t(std::max<size_t>(4096, total * 4));
        if (dense_)
        {
            originX_ = total ? minX : 0;
            originZ_ = total ? minZ : 0;
            spanX_ = static_cast<uint32_t>(spanX);
            strideZ_ = static_cast<uint32_t>(spanZ);
            slots = size_t(spanX * spanZ);
        }
        else
        {
            slots = 64;
            while (slots < total)
                slots <<= 1;
            mask_ = static_cast<uint32_t>(slots - 1);
        }

        start_.assign(slots + 1, 0);
        for (uint32_t i : members_)
            ForCells(ranges_[i], [&](uint32_t h) { ++start_[h + 1]; });
        for (size_t b = 0; b < slots; ++b)
            start_[b + 1] += start_[b];
        entries_.resize(total);
        // Filled back to front: start_[h + 1] counts down from the end of slot h to its start,
        // and each slot lists its ids in increasing order.
        for (size_t k = members_.size(); k-- > 0;)
        {
            const uint32_t i = members_[k];
            ForCells(ranges_[i], [&](uint32_t h) { entries_[--start_[h + 1]] = i; });
        }
        std::move(start_.begin() + 1, start_.end(), start_.begin());
        start_[slots] = static_cast<uint32_t>(total);
    }

    bool IsLarge(uint32_t id) const { return ranges_[id].large; }
    const std::vector<uint32_t>& Large() const { return large_; }

    // Visits the ids sharing a cell (or, hashed, a bucket) with `id`'s cells, an id possibly more
    // than once, then every large id.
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

    // The same for any box; cells outside the grid hold nothing.
    template <class Fn>
    void QueryBox(const Bounds& box, Fn&& fn) const
    {
        if (start_.empty())
            return; // never built
        Range r = RangeOf(box);
        if (int64_t(r.x1 - r.x0 + 1) * int64_t(r.z1 - r.z0 + 1) > MaxCells * 16)
        {
            for (uint32_t id = 0; id < ranges_.size(); ++id)
                if (ranges_[id].used)
                    fn(id);
        }
        else
        {
            r.used = true;
            if (dense_)
            {
                // Clipped to the dense rectangle.
                r.x0 = std::max(r.x0, originX_);
                r.z0 = std::max(r.z0, originZ_);
                r.x1 = std::min(r.x1, originX_ + int32_t(spanX_) - 1);
                r.z1 = std::min(r.z1, originZ_ + int32_t(strideZ_) - 1);
            }
            ForCells(r,
                     [&](uint32_t h)
                     {
                         for (uint32_t e = start_[h], end = start_[h + 1]; e < end; ++e)
                             fn(entries_[e]);
                     });
        }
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

    template <class Fn>
    void ForCells(const Range& range, Fn&& fn) const
    {
        if (!range.used)
            return;
        const Range r = range; // a local copy: stores through `fn` cannot alias it
        if (dense_)
        {
            for (int32_t x = r.x0; x <= r.x1; ++x)
            {
                uint32_t row = uint32_t(x - originX_) * strideZ_;
                for (int32_t z = r.z0; z <= r.z1; ++z)
                    fn(row + uint32_t(z - originZ_));
            }
            return;
        }
        for (int32_t x = r.x0; x <= r.x1; ++x)
            for (int32_t z = r.z0; z <= r.z1; ++z)
                fn(((uint32_t(x) * 73856093u) ^ (uint32_t(z) * 19349663u)) & mask_);
    }

    float cellSize_ = 4.0f;
    float inv_ = 0.25f;
    bool dense_ = true;
    int32_t originX_ = 0, originZ_ = 0;
    uint32_t spanX_ = 1, strideZ_ = 1;
    uint32_t mask_ = 0;
    std::vector<Range> ranges_;
    std::vector<uint32_t> members_; // the ids of the last build, in increasing order
    std::vector<uint32_t> large_;
    std::vector<uint32_t> start_, entries_;
};
} // namespace platform::collision
