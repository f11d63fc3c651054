/*
 * Intersects a ray with a plane by dividing signed height by closing speed.
 */
#include "platform/render/CameraGeometry.hpp"

#include <cmath>

namespace platform
{
bool Plane::Raycast(const Ray& ray, float& enter) const
{
    const float along = Dot(ray.direction, normal);
    const float height = GetDistanceToPoint(ray.origin);
    if (std::fabs(along) < 1e-7f)
    {
        enter = 0;
        return false;
    }
    // From 10 above with `along` -0.5, `enter` is 20.
    enter = -height / along;
    return enter > 0;
}
} // namespace platform
