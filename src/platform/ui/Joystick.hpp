// The on-screen joystick, floating kind: the stick appears where a press starts and follows the
// drag until the release.
//
// A press starts the stick when it lands inside the joystick's area (its RectTransform's
// rectangle, or the whole screen without one) on no UI raycast target and no button: a tap on a
// button or on a panel that blocks pointer input never moves the player. The joystick's own
// images (its object's subtree, and its background's wherever it is) do not count as targets; on
// the canvas object itself it leaves the rest of the canvas its presses.
//
// Axes: the handle's offset from the base, in canvas units, divided by handleRange and capped at
// length 1; both axes read 0 while the stick is released or while that length is below deadZone
// (a fraction of the handle range). The keyboard (WASD and the arrow keys, a diagonal scaled to
// length 1) and the gamepad's left stick (the same dead zone, capped at length 1) feed the same
// axes: of the on-screen stick, the keyboard and the gamepad, the one deflected furthest wins,
// ties going to the on-screen stick, then the keyboard. The axes are worked out once per frame in
// the UI pass, so physics steps read the previous frame's input, as every reader of one frame
// sees the same values. With leftRightArrows off (a panel that picks among its buttons with the
// left and right arrows while it is up) those two arrows do not steer; A and D still do.
//
// Look: with `background` set (the base image) the joystick shows it at the press point and
// hides it on release; `handle` (a child of the background, anchored at its centre) is moved to
// the handle offset. The same state is readable for a renderer that draws the stick itself.
#pragma once

#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "platform/scene/Component.hpp"

namespace platform
{
class InputSystem;
class RectTransform;
class UISystem;

class Joystick final : public Component
{
public:
    float handleRange = 100;
    float deadZone = 0.1f;
    bool keyboardInput = true;
    bool gamepadInput = true;
    bool leftRightArrows = true;
    Ref<RectTransform> background;
    Ref<RectTransform> handle;

    float Horizontal() const { return axes_.x; }
    float Vertical() const { return axes_.y; }
    Vec2 Direction() const { return axes_; }

    // Visual state.
    bool Visible() const { return touchId_ >= 0; }
    bool IsHeld() const { return touchId_ >= 0; }
    // Where the press started, in screen pixels.
    Vec2 BasePosition() const { return base_; }
    // The handle's offset from the base in canvas units, at most handleRange long.
    Vec2 HandleOffset() const { return handleOffset_; }
    int TouchId() const { return touchId_; }

    // Whether a press at this screen point falls inside the joystick's area.
    bool AreaContains(Vec2 screenPoint) const;
    // Screen pixels per canvas unit of the screen-space canvas it is on (1 on none).
    float CanvasScale() const;

    void onStarted() override;
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class UISystem;

    void Begin(int touchId, Vec2 screenPoint);
    void Drag(Vec2 screenPoint);
    void End();
    // Works out the axes from the stick, the keyboard and the gamepad.
    void Update(const InputSystem& input);
    void ShowVisuals(bool visible);

    int touchId_ = -1;
    Vec2 base_;
    Vec2 handleOffset_;
    Vec2 stickAxes_; // the on-screen stick's, dead zone applied
    Vec2 axes_;
    int uiSlot_ = -1; // in the UI facility's roster
};
} // namespace platform
