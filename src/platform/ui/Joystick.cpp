/*
 * Tracks the on-screen stick from press to release and picks the strongest of stick, keyboard and
 * gamepad. Begin fixes the base point, Drag turns the distance from it into a handle offset and
 * stick axes, and End clears them. These touch only the stick's own axes; the public axes follow
 * when Update next runs.
 */
#include "platform/ui/Joystick.hpp"

#include "platform/input/InputSystem.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/ui/UISystem.hpp"

#include <algorithm>

namespace platform
{
namespace
{
Vec2 CapLength(Vec2 v)
{
    const float l = v.Length();
    return l > 1.0f ? v / l : v;
}

Vec2 Keyboard(const InputSystem& in, bool leftRightArrows)
{
    auto held = [&](Key a, Key b) { return in.KeyHeld(a) || in.KeyHeld(b); };
    auto side = [&](Key letter, Key arrow)
    { return in.KeyHeld(letter) || (leftRightArrows && in.KeyHeld(arrow)); };
    // Opposite keys cancel to 0. W with D gives (1, 1), which the next line shortens to about
    // (0.71, 0.71).
    Vec2 v(float(side(Key::D, Key::RightArrow)) - float(side(Key::A, Key::LeftArrow)),
           float(held(Key::W, Key::UpArrow)) - float(held(Key::S, Key::DownArrow)));
    return v.Normalized() * std::min(v.Length(), 1.0f);
}
} // namespace

bool Joystick::AreaContains(Vec2 p) const
{
    if (const RectTransform* rt = GetComponent<RectTransform>())
        return rt->ContainsScreenPoint(p);
    return true;
}

float Joystick::CanvasScale() const
{
    // Nested and world-space canvases on the way up are passed over, since only a root
    // screen-space canvas scales to the screen.
    for (const Transform* t = &transform(); t; t = t->Parent())
        if (const Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->IsRootScreenSpace())
            return c->ScaleFactor();
    return 1.0f;
}

void Joystick::ShowVisuals(bool visible)
{
    if (RectTransform* bg = background.Get())
    {
        if (visible)
        {
            Transform& t = bg->transform();
            // The base is in screen pixels, which are world positions under a screen-space canvas.
            // It is moved before being activated, so it does not appear at the previous press
            // point.
            t.SetPosition(Vec3(base_.x, base_.y, t.Position().z));
        }
        bg->gameObject().SetActive(visible);
    }
    if (RectTransform* h = handle.Get())
        h->SetAnchoredPosition(handleOffset_);
}

void Joystick::Begin(int touchId, Vec2 p)
{
    touchId_ = touchId;
    base_ = p;
    handleOffset_ = Vec2();
    stickAxes_ = Vec2();
    ShowVisuals(true);
}

void Joystick::Drag(Vec2 p)
{
    if (touchId_ < 0)
        return;
    // Keeps a zero or negative range from reaching the division.
    const float range = std::max(handleRange, 1e-6f);
    // With scale 2 and range 100, a drag of 100 pixels is 50 units, or 0.5; 300 pixels would be
    // 1.5 and is capped at 1.
    Vec2 raw = CapLength((p - base_) / CanvasScale() / range);
    handleOffset_ = raw * range;
    // The dead zone cuts without rescaling: at 0.1, a deflection of 0.05 reads 0 while 0.2 still
    // reads 0.2. The handle offset above ignores it, so the handle moves even then.
    stickAxes_ = raw.Length() < deadZone ? Vec2() : raw;
    if (RectTransform* h = handle.Get())
        h->SetAnchoredPosition(handleOffset_);
}

void Joystick::End()
{
    touchId_ = -1;
    handleOffset_ = Vec2();
    stickAxes_ = Vec2();
    ShowVisuals(false);
}

void Joystick::Update(const InputSystem& input)
{
    Vec2 best = stickAxes_;
    if (keyboardInput)
    {
        Vec2 k = Keyboard(input, leftRightArrows);
        if (k.SqrLength() > best.SqrLength())
            best = k;
    }
    if (gamepadInput)
    {
        Vec2 g = CapLength(input.GamepadStick());
        if (g.Length() < deadZone)
            g = Vec2();
        if (g.SqrLength() > best.SqrLength())
            best = g;
    }
    axes_ = best;
}

void Joystick::onStarted()
{
    // A press that has already begun keeps its visuals.
    if (touchId_ < 0)
        ShowVisuals(false);
}

void Joystick::onEnabled()
{
    GetEngine().UI().Add(*this);
}

void Joystick::onDisabled()
{
    GetEngine().UI().Remove(*this);
    touchId_ = -1;
    // The public axes are cleared here too, so readers do not go on steering with the last value.
    handleOffset_ = stickAxes_ = axes_ = Vec2();
}
} // namespace platform
