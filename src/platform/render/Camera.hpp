// A perspective camera: where the scene is seen from, and the maps between the world and the
// screen.
//
// The camera looks along its transform's forward (+Z), up is its transform's up, and it fills
// the whole screen (InputSystem's screen size, which fixes the aspect). Screen points are pixels
// from the bottom-left corner, y up, the same space as pointer input and screen-space canvases;
// their z is the depth: the distance in front of the camera along its forward, negative behind.
//
// The main camera is the first enabled camera marked `isMain`, in the order the cameras were
// enabled, or else the first enabled camera; null when there is none. Enabled cameras are on the
// engine's render world roster (RenderWorld.hpp), so the answer needs no search of the scene and
// follows a change of `isMain` at once.
//
// The matrices follow GL: the view matrix maps the world into a right-handed eye space looking
// down -Z (the world's left-handed +Z forward turned round), and the projection maps it to clip
// space with depth -1 at the near plane and 1 at the far plane.
#pragma once

#include "common/Math.hpp"
#include "platform/render/CameraGeometry.hpp"
#include "platform/scene/Component.hpp"

#include <array>

namespace platform
{
class Engine;
class Registry;

class Camera final : public Component
{
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool isMain = false;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

    ~Camera() override;

    static Camera* Main(Engine& engine);

    float Aspect() const;
    Vec2 PixelSize() const;
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;

    // Pixels and depth. A point behind the camera has a negative depth (and x, y mirrored
    // through the centre, as the projection leaves them).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // The ray from the near plane through a screen point (its z is ignored).
    Ray ScreenPointToRay(Vec2 screen) const;
    Ray ScreenPointToRay(Vec3 screen) const { return ScreenPointToRay(Vec2(screen.x, screen.y)); }
    // The point of the screen at `depth` in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;

    // The six planes of the view, ordered left, right, bottom, top, near, far; each normal
    // points into the view, so a point is inside when it is on the positive side of all six.
    std::array<Plane, 6> FrustumPlanes() const;

    void onEnabled() override;
    void onDisabled() override;

private:
    friend class RenderWorld;

    // Camera-local direction (x right, y up, z forward) through a screen point, at depth 1.
    Vec3 LocalDirection(Vec2 screen) const;

    int renderSlot_ = -1; // in the render world's roster
};

// The camera types for data files: Camera and FollowCamera.
void RegisterCameraTypes(Registry& registry);
} // namespace platform
