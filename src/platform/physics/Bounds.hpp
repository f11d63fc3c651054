// An axis-aligned box in world space: what a collider covers, for broad tests and for layout.
#pragma once

#include "common/Math.hpp"

#include <algorithm>

namespace platform
{
struct Bounds
{
    Vec3 min;
    Vec3 max;

    static Bounds FromCenterSize(Vec3 center, Vec3 size)
    {
        return {center - size * 0.5f, center + size * 0.5f};
    }

    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Size() const { return max - min; }
    Vec3 Extents() const { return (max - min) * 0.5f; }

    bool Contains(Vec3 p) const
    {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    // Touching faces count as intersecting.
    bool Intersects(const Bounds& o) const
    {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    void Encapsulate(Vec3 p)
    {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void Expand(float amount)
    {
        min -= Vec3{amount, amount, amount};
        max += Vec3{amount, amount, amount};
    }
};
} // namespace platform
