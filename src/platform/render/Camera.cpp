/*
 * Maps between world, camera-local and screen space for a perspective camera, and keeps the camera
 * on the render world's roster while enabled. Each mapping starts from the transform's position
 * and rotation, the current screen size and the tangents of the half angles, computed afresh on
 * every call, so nothing goes stale when a field or the window changes.
 */
#include "platform/render/Camera.hpp"

#include "platform/input/InputSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/scene/GameObject.hpp"

#include <cmath>

namespace platform
{
Camera::~Camera()
{
    // Only reachable without onDisabled if the scene skipped it; never leave a dangling member.
    if (renderSlot_ >= 0)
        GetEngine().Rendering().Leave(*this);
}

Camera* Camera::Main(Engine& engine)
{
    return engine.Rendering().MainCamera();
}

void Camera::onEnabled()
{
    GetEngine().Rendering().Join(*this);
}

void Camera::onDisabled()
{
    GetEngine().Rendering().Leave(*this);
}

Vec2 Camera::PixelSize() const
{
    return GetEngine().Input().ScreenSize();
}

float Camera::Aspect() const
{
    Vec2 s = PixelSize();
    return s.x / s.y;
}

Mat4 Camera::ViewMatrix() const
{
    const Transform& t = transform();
    // Unit scale keeps the object's own scale out of the view. Negating row 2 of every column then
    // flips z: a point 5 in front gets eye z -5.
    Mat4 m = Mat4::TRS(t.Position(), t.Rotation(), Vec3::One()).Inverse();
    for (int c = 0; c < 4; ++c)
        m.m[c][2] = -m.m[c][2];
    return m;
}

Mat4 Camera::ProjectionMatrix() const
{
    return Mat4::Perspective(fieldOfView, Aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::LocalDirection(Vec2 screen) const
{
    const Vec2 size = PixelSize();
    const float tanY = std::tan(fieldOfView * Deg2Rad * 0.5f);
    const float tanX = tanY * size.x / size.y;
    // Not unit length: z is exactly 1, so multiplying by a depth lands on the plane at that depth.
    // The centre pixel gives (0, 0, 1); with a 60 degree view the top edge gives y = tan 30, about
    // 0.577.
    return Vec3((2.0f * screen.x / size.x - 1.0f) * tanX, (2.0f * screen.y / size.y - 1.0f) * tanY, 1.0f);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const
{
    const Transform& t = transform();
    const Vec3 local = t.Rotation().Inverse() * (world - t.Position());
    const Vec2 size = PixelSize();
    const float tanY = std::tan(fieldOfView * Deg2Rad * 0.5f);
    const float tanX = tanY * size.x / size.y;
    float depth = local.z;
    // On the camera's own plane the point has no projection; keep the numbers finite.
    const float safe = std::fabs(depth) < 1e-7f ? (depth < 0 ? -1e-7f : 1e-7f) : depth;
    const float nx = local.x / (safe * tanX);
    const float ny = local.y / (safe * tanY);
    // Undoes `LocalDirection`: -1..1 becomes 0..size, so nx = 0 on a screen 800 wide gives x =
    // 400. The depth returned is the true one, not the adjusted divisor.
    return Vec3((nx + 1.0f) * 0.5f * size.x, (ny + 1.0f) * 0.5f * size.y, depth);
}

Ray Camera::ScreenPointToRay(Vec2 screen) const
{
    const Transform& t = transform();
    const Vec3 d = LocalDirection(screen);
    const Quat r = t.Rotation();
    // Scaling `d` before it is normalised puts the origin on the near plane itself, also for
    // points off the centre.
    return Ray(t.Position() + r * (d * nearClipPlane), r * d);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const
{
    const Transform& t = transform();
    return t.Position() + t.Rotation() * (LocalDirection(Vec2(screen.x, screen.y)) * screen.z);
}

std::array<Plane, 6> Camera::FrustumPlanes() const
{
    const Transform& t = transform();
    const Quat r = t.Rotation();
    const Vec3 eye = t.Position();
    const Vec3 forward = r * Vec3::Forward();
    const Vec2 size = PixelSize();
    const float tanY = std::tan(fieldOfView * Deg2Rad * 0.5f);
    const float tanX = tanY * size.x / size.y;
    // A side plane holds the eye and the frustum's edge directions; (1, 0, tanX) is at right
    // angles to the left edge (-tanX, y, 1) and leans into the view.
    return {Plane(r * Vec3(1, 0, tanX), eye),
            Plane(r * Vec3(-1, 0, tanX), eye),
            Plane(r * Vec3(0, 1, tanY), eye),
            Plane(r * Vec3(0, -1, tanY), eye),
            Plane(forward, eye + forward * nearClipPlane),
            Plane(-forward, eye + forward * farClipPlane)};
}
} // namespace platform
