// The raw input events a backend feeds the input facility, and the keys and gamepad buttons they
// name.
//
// A backend (the SDL2 window, a browser page, an input script, a test) builds one `InputEvent` per
// thing that happened and hands it to `InputSystem::Push`. Coordinates are screen pixels with the
// origin at the bottom-left corner and y growing upwards, the same space as the UI canvases and
// `Camera::WorldToScreenPoint`; a backend whose window counts rows from the top converts with
// y = height - row. The mouse is touch 0; touch screens use their own finger ids (any int).
// Backends drop keyboard auto-repeat: a second KeyDown for a key already down is ignored anyway.
#pragma once

#include "common/Math.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform
{
enum class Key : uint8_t
{
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Space,
    Escape,
    Enter,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count,
};

enum class GamepadButton : uint8_t
{
    South, // A on an Xbox pad, cross on a PlayStation pad
    East,
    West,
    North,
    LeftShoulder,
    RightShoulder,
    Back,
    Start,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    Count,
};

// "A", "Digit7", "UpArrow", "Space", "F12", ...; Key::None for an unknown name.
std::string_view KeyName(Key key);
Key KeyFromName(std::string_view name);
std::string_view GamepadButtonName(GamepadButton button);
// False for an unknown name.
bool GamepadButtonFromName(std::string_view name, GamepadButton& out);

enum class InputEventType : uint8_t
{
    KeyDown,
    KeyUp,
    PointerDown, // press of touch `touchId` at `position`
    PointerMove, // also mouse hover (touch 0, not pressed)
    PointerUp,
    GamepadStick, // left stick at `position`, each axis -1..1, +y up
    GamepadButtonDown,
    GamepadButtonUp,
    Resize, // the window's drawable size in pixels: `position` = (width, height)
    Click,  // a click by object: `target` is an object name or a path "Canvas/Panel/Button"
    // The pointer's gesture is called off (the game paused under it): the pointer is released,
    // and the UI clicks nothing and lets a joystick go where it stood.
    PointerCancel,
};

struct InputEvent
{
    InputEventType type = InputEventType::KeyDown;
    Key key = Key::None;
    GamepadButton button = GamepadButton::South;
    int touchId = 0;
    Vec2 position;
    std::string target;

    static InputEvent KeyDown(Key k) { return WithKey(InputEventType::KeyDown, k); }
    static InputEvent KeyUp(Key k) { return WithKey(InputEventType::KeyUp, k); }
    static InputEvent PointerDown(Vec2 p, int touch = 0)
    {
        return AtPoint(InputEventType::PointerDown, p, touch);
    }
    static InputEvent PointerMove(Vec2 p, int touch = 0)
    {
        return AtPoint(InputEventType::PointerMove, p, touch);
    }
    static InputEvent PointerUp(Vec2 p, int touch = 0)
    {
        return AtPoint(InputEventType::PointerUp, p, touch);
    }
    static InputEvent PointerCancel(Vec2 p, int touch = 0)
    {
        return AtPoint(InputEventType::PointerCancel, p, touch);
    }
    static InputEvent Stick(Vec2 axes) { return AtPoint(InputEventType::GamepadStick, axes, 0); }
    static InputEvent ButtonDown(GamepadButton b) { return WithButton(InputEventType::GamepadButtonDown, b); }
    static InputEvent ButtonUp(GamepadButton b) { return WithButton(InputEventType::GamepadButtonUp, b); }
    static InputEvent Resize(int width, int height)
    {
        return AtPoint(InputEventType::Resize, Vec2(float(width), float(height)), 0);
    }
    static InputEvent Click(std::string objectPath)
    {
        InputEvent e;
        e.type = InputEventType::Click;
        e.target = std::move(objectPath);
        return e;
    }

    bool operator==(const InputEvent&) const = default;

private:
    static InputEvent WithKey(InputEventType t, Key k)
    {
        InputEvent e;
        e.type = t;
        e.key = k;
        return e;
    }
    static InputEvent WithButton(InputEventType t, GamepadButton b)
    {
        InputEvent e;
        e.type = t;
        e.button = b;
        return e;
    }
    static InputEvent AtPoint(InputEventType t, Vec2 p, int touch)
    {
        InputEvent e;
        e.type = t;
        e.position = p;
        e.touchId = touch;
        return e;
    }
};
} // namespace platform
