// One off-screen pointer: grows into view on Show, shrinks away on Hide, and glides a fixed
// fraction of the remaining way to its screen position each physics step.
//
// It lives under a screen-space canvas, so its world position is in screen pixels (z carries the
// depth it was given, which the canvas ignores). The flag `isShow` stays set until a shrink has
// finished: a Show while shrinking does nothing, a Hide while shrinking starts another shrink.
// Neither stops a scale tween of the other.
#pragma once

#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "platform/scene/Component.hpp"

namespace platform
{
class Image;
}

namespace PointerArrow
{
class PointerIcon : public platform::Component
{
public:
    // The graphic; the pointer logic never touches it.
    Ref<platform::Image> pointerImage;
    // Fraction of the way left covered per physics step; clamped to [0, 1] when used.
    float smooth = 0.2f;
    bool isShow = false;
    // Screen position (pixels, with depth) to glide to.
    Vec3 targetPosition;

    // Starts at scale zero: an icon is hidden until the controller shows it.
    void onCreated() override;
    void onPhysicsStep() override;

    void Show();
    void Hide();
    // Ignored while hidden, so a hidden icon stays where it was.
    void SetPosition(Vec3 position, Quat rotation);

    static constexpr float ScaleDuration = 0.5f;
};
} // namespace PointerArrow
