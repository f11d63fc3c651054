// Marks targets outside the camera's view. For every target off screen an icon sits where the
// line from the player to the target leaves the view, turned to point outwards; once the target
// is back in view the icon shrinks away.
//
// It sits on the object of a screen-space canvas and creates the icons as the canvas's children.
// A caller registers its targets once with Init and then switches the update on with
// Activate(true). The update runs every physics step:
//   1. the camera's four side planes (left, right, bottom, top; normals into the view);
//   2. for each target, the ray from the player towards it and its nearest crossing of a side
//      plane (a tie goes to the plane listed first);
//   3. the icon shows when that crossing comes before the target, hides otherwise, and is sent
//      to the crossing's point on the screen, rotated for that plane's edge.
#pragma once

#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "platform/assets/Asset.hpp"
#include "platform/scene/Component.hpp"

#include <span>
#include <vector>

namespace platform
{
class Camera;
class Canvas;
class Transform;
} // namespace platform

namespace PointerArrow
{
class IPointerTarget;
class PointerIcon;

class PointerArrowController : public platform::Component
{
public:
    struct Target
    {
        Ref<IPointerTarget> PointerTarget;
        Ref<::PointerArrow::PointerIcon> PointerIcon;

        Target() = default;
        Target(Ref<IPointerTarget> pointerTarget, Ref<::PointerArrow::PointerIcon> pointerIcon)
            : PointerTarget(pointerTarget), PointerIcon(pointerIcon)
        {
        }
    };

    platform::TemplateOf<::PointerArrow::PointerIcon> pointerTemplate;
    // Unset in a template that cannot name the scene's camera: the main camera is used then.
    Ref<platform::Camera> _camera;
    bool isActive = false;
    Ref<platform::Transform> playerTransform;
    Ref<platform::Canvas> canvas;
    // One entry per target of Init, in its order.
    std::vector<Target> pointerTargets;

    void onCreated() override;
    void onPhysicsStep() override;

    // Creates one icon per target; call it before Activate.
    void Init(std::span<IPointerTarget* const> targets, platform::Transform& playerTransform);
    // Off hides every icon where it stands.
    void Activate(bool isActive);

    // The icon points up unturned; each edge turns it to point off that edge.
    static Quat GetIconRotation(int planeIndex);

private:
    platform::Camera* ViewCamera() const;
};
} // namespace PointerArrow
