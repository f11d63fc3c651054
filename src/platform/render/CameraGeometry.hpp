// Rays and planes: what cameras hand out (a ray through a screen point, the planes of the view)
// and what code intersects them with.
#pragma once

#include "common/Math.hpp"

namespace platform
{
struct Ray
{
    Vec3 origin;
    Vec3 direction; // unit length

    Ray() = default;
    // `dir` is normalised; a zero direction stays zero.
    Ray(Vec3 o, Vec3 dir) : origin(o), direction(dir.Normalized()) {}
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The points p with Dot(normal, p) + distance = 0. The normal's side is the positive one.
struct Plane
{
    Vec3 normal{0, 1, 0};
    float distance = 0;

    Plane() = default;
    // `n` is normalised.
    Plane(Vec3 n, float d) : normal(n.Normalized()), distance(d) {}
    Plane(Vec3 n, Vec3 point) : normal(n.Normalized()), distance(-Dot(normal, point)) {}

    // Signed: positive on the normal's side.
    float GetDistanceToPoint(Vec3 p) const { return Dot(normal, p) + distance; }
    // True on the normal's side.
    bool GetSide(Vec3 p) const { return GetDistanceToPoint(p) > 0; }
    Vec3 ClosestPointOnPlane(Vec3 p) const { return p - normal * GetDistanceToPoint(p); }

    // Where the ray meets the plane. `enter` is the distance along the ray: true when the ray
    // meets the plane ahead of its origin; false with a negative `enter` when the plane lies
    // behind, and false with `enter` 0 when the ray runs parallel to it.
    bool Raycast(const Ray& ray, float& enter) const;
};
} // namespace platform
