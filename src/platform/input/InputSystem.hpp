// The input facility: keys, pointers and touches, the gamepad, and the screen they live on.
//
// Backends push raw events (InputEvent.hpp) at any time; they queue and take effect together in
// the next frame's input pass (step 3 of the frame, before the UI pass). "Pressed this frame" and
// "released this frame" are then true from that pass until the next frame begins, so a hook that
// runs in frame N after step 3 (onFrame, routines, onLateFrame) sees a press fed between frames
// N-1 and N, and nothing in frame N+1 does, its physics steps included. A press and a release fed
// in the same gap both count: the key reads pressed and released this frame, and not held.
//
// Pointers: the mouse is touch 0, fingers use their backend's ids. A pointer is listed from its
// press until the frame after its release. PointerPosition() is where touch 0 was last seen,
// pressed or hovering.
//
// The screen: its size in pixels (default 540 x 960, portrait), origin bottom-left, y up. The
// window backend sets it (SetScreenSize at once, or a Resize event at the next pass); canvases
// and cameras read it.
//
// Every event handed to Push is also passed to the observers (SubscribePushed) at that moment,
// which is how a recorder writes an input script of a live game.
//
// Pausing (SetPaused): no frame runs while the game is paused, so nothing the player does then
// may wait in the queue and fire when play resumes. Pausing ends every gesture in progress: each
// key, gamepad button and pointer held (counting what is already queued) gets its release queued,
// a pointer's as PointerCancel so no button is clicked, and a tilted stick its return to the
// middle; these go to the observers too. While paused, pushed events still reach the observers
// (the pause key is read there) and are then dropped, except a Resize, which the screen takes at
// once. A finger or key still down at the resume counts only once pressed again.
#pragma once

#include "common/Event.hpp"
#include "common/Math.hpp"
#include "platform/input/InputEvent.hpp"
#include "platform/loop/Engine.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace platform
{
class Registry;

struct Pointer
{
    int id = 0;
    Vec2 position;
    Vec2 pressPosition;
    Vec2 delta; // movement during this frame's pass
    bool held = false;
    uint64_t pressFrame = 0;
    uint64_t releaseFrame = 0;
};

class InputSystem : public EngineSystem
{
public:
    static constexpr int DefaultScreenWidth = 540;
    static constexpr int DefaultScreenHeight = 960;

    explicit InputSystem(Engine& engine);

    // Backend side.
    void Push(InputEvent event);
    EventToken SubscribePushed(std::function<void(const InputEvent&)> observer);
    bool UnsubscribePushed(EventToken& token) { return pushed_.Unsubscribe(token); }
    // Events queued for the next pass.
    size_t PendingCount() const { return queue_.size(); }
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

    // The screen, in pixels; sizes below 1 are raised to 1.
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }
    Vec2 ScreenSize() const { return Vec2(float(screenWidth_), float(screenHeight_)); }
    void SetScreenSize(int width, int height);

    // Keys.
    bool KeyHeld(Key key) const;
    bool KeyPressedThisFrame(Key key) const;
    bool KeyReleasedThisFrame(Key key) const;

    // Pointers.
    Vec2 PointerPosition() const { return pointerPosition_; }
    bool PointerHeld(int touchId = 0) const;
    bool PointerPressedThisFrame(int touchId = 0) const;
    bool PointerReleasedThisFrame(int touchId = 0) const;
    // Null when the pointer is neither held nor released this frame.
    const Pointer* GetPointer(int touchId) const;
    const std::vector<Pointer>& Pointers() const { return pointers_; }

    // Gamepad.
    Vec2 GamepadStick() const { return stick_; }
    bool GamepadButtonHeld(GamepadButton button) const;
    bool GamepadButtonPressedThisFrame(GamepadButton button) const;
    bool GamepadButtonReleasedThisFrame(GamepadButton button) const;

    // The events this frame's pass applied, in the order they were pushed (the UI walks them).
    const std::vector<InputEvent>& FrameEvents() const { return frameEvents_; }

    void Input() override;

private:
    struct Switch
    {
        bool held = false;
        uint64_t pressFrame = 0;
        uint64_t releaseFrame = 0;
    };

    uint64_t Now() const;
    void Apply(const InputEvent& e);
    static void Press(Switch& s, uint64_t frame);
    static void Release(Switch& s, uint64_t frame);
    Pointer* Find(int touchId);

    struct HeldPointer
    {
        int id;
        Vec2 position;
    };

    Engine* engine_;
    std::vector<InputEvent> queue_;
    std::vector<InputEvent> frameEvents_;
    Event<const InputEvent&> pushed_;
    int screenWidth_ = DefaultScreenWidth;
    int screenHeight_ = DefaultScreenHeight;
    std::array<Switch, size_t(Key::Count)> keys_{};
    std::array<Switch, size_t(GamepadButton::Count)> buttons_{};
    std::vector<Pointer> pointers_;
    std::vector<HeldPointer> held_; // scratch of SetPaused
    Vec2 pointerPosition_;
    Vec2 stick_;
    uint64_t passFrame_ = 0;
    bool paused_ = false;
};

// The input facility's types for data files: the enums Key and GamepadButton.
void RegisterInputTypes(Registry& registry);
} // namespace platform
