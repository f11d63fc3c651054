// World-space shapes and the tests between them: contacts (direction and depth of the smallest
// push that separates two shapes), overlaps and ray hits. Internal to the physics facility.
//
// Every shape is one of three: an oriented box, a sphere, or a capsule (a segment swept by a
// radius; a sphere is a capsule whose segment has no length). Each pair of kinds has an exact or
// near-exact test; nothing here allocates.
#pragma once

#include "common/Math.hpp"
#include "platform/physics/Bounds.hpp"

#include <cstdint>

namespace platform::collision
{
enum class ShapeKind : uint8_t
{
    Box,
    Sphere,
    Capsule,
};

struct WorldShape
{
    ShapeKind kind = ShapeKind::Box;
    Vec3 center; // box centre, sphere centre, capsule midpoint
    Vec3 axis[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()}; // box: unit axes
    Vec3 half;                                                   // box: half extents along its axes
    Vec3 a, b;                                                   // sphere and capsule: segment ends
    float radius = 0;                                            // sphere and capsule
    Bounds bounds;

    void Translate(Vec3 d);
    void UpdateBounds();
};

// Exactly the same placement and size.
bool SameShape(const WorldShape& x, const WorldShape& y);

// Builders from a local-to-world matrix whose columns carry rotation and scale.
WorldShape MakeBox(const Mat4& m, Vec3 center, Vec3 size);
WorldShape MakeSphere(const Mat4& m, Vec3 center, float radius);
// `height` includes both caps; `direction` is the local axis (0 X, 1 Y, 2 Z) the capsule runs along.
WorldShape MakeCapsule(const Mat4& m, Vec3 center, float radius, float height, int direction);

struct Contact
{
    Vec3 normal; // unit: moving the first shape along it by `depth` separates the pair
    // Positive when they overlap. Negative when apart: minus the gap along one separating axis,
    // never more than the true gap; between boxes more than 1 cm apart not necessarily the
    // largest such gap.
    float depth = 0;
};

// Always fills `out`; returns out.depth > 0.
bool ComputeContact(const WorldShape& s, const WorldShape& t, Contact& out);

// True only when the shapes overlap beyond doubt, without the exact test: one is an axis-aligned
// box that holds the other's bounds on two axes and overlaps them on the third, each by a
// margin far above the rounding of the exact tests (a body standing in a floor, a trigger well
// inside a zone). False says nothing; ComputeContact decides those.
bool SurelyOverlap(const WorldShape& s, const WorldShape& t);

// The nearest entry of the ray (unit `dir`) into the shape within `maxDistance`. A ray that
// starts inside the shape does not hit it.
bool RayHit(const WorldShape& s, Vec3 origin, Vec3 dir, float maxDistance, float& distance, Vec3& normal);

// The point of segment [a, b] nearest to p, as a parameter in [0, 1].
float ClosestOnSegment(Vec3 p, Vec3 a, Vec3 b);
} // namespace platform::collision
