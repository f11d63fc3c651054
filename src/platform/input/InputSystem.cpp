/*
 * Queues raw events as they are pushed and turns them into per-frame key, button, pointer, stick
 * and screen state. Push shows an event to the observers and then adds it to queue_; Input later
 * swaps that queue into frameEvents_ and runs Apply on its events in order. Presses and releases
 * are kept as the number of the frame they took effect in, so the ThisFrame queries just compare a
 * stamp with the engine's current frame and no flag needs resetting. SetPaused plays the queue
 * over the applied state to find which releases to push.
 */
#include "platform/input/InputSystem.hpp"

#include <algorithm>
#include <string>

namespace platform
{
namespace
{
constexpr std::string_view kKeyNames[] = {
    "None",       "A",      "B",      "C",      "D",      "E",       "F",         "G",
    "H",          "I",      "J",      "K",      "L",      "M",       "N",         "O",
    "P",          "Q",      "R",      "S",      "T",      "U",       "V",         "W",
    "X",          "Y",      "Z",      "Digit0", "Digit1", "Digit2",  "Digit3",    "Digit4",
    "Digit5",     "Digit6", "Digit7", "Digit8", "Digit9", "UpArrow", "DownArrow", "LeftArrow",
    "RightArrow", "Space",  "Escape", "Enter",  "F1",     "F2",      "F3",        "F4",
    "F5",         "F6",     "F7",     "F8",     "F9",     "F10",     "F11",       "F12",
};
// The array takes its length from its initialisers, so a key added to the enum without a name
// stops the build here. Only the count is checked: the names must also stand in enum order, as the
// enum value is the index.
static_assert(std::size(kKeyNames) == size_t(Key::Count));

constexpr std::string_view kButtonNames[] = {
    "South", "East",  "West",   "North",    "LeftShoulder", "RightShoulder",
    "Back",  "Start", "DPadUp", "DPadDown", "DPadLeft",     "DPadRight",
};
static_assert(std::size(kButtonNames) == size_t(GamepadButton::Count));

Vec2 ClampAxes(Vec2 v)
{
    // Each axis is limited by itself: (1.5, -0.3) becomes (1, -0.3), and a full diagonal (1, 1)
    // stays longer than 1.
    return {Clamp(v.x, -1.0f, 1.0f), Clamp(v.y, -1.0f, 1.0f)};
}
} // namespace

std::string_view KeyName(Key key)
{
    return size_t(key) < size_t(Key::Count) ? kKeyNames[size_t(key)] : std::string_view("None");
}

Key KeyFromName(std::string_view name)
{
    // Entry 0 is skipped because a miss returns Key::None anyway, so "None" and an unknown name
    // look the same to the caller.
    for (size_t i = 1; i < size_t(Key::Count); ++i)
        if (kKeyNames[i] == name)
            return Key(i);
    return Key::None;
}

std::string_view GamepadButtonName(GamepadButton button)
{
    return size_t(button) < size_t(GamepadButton::Count) ? kButtonNames[size_t(button)] : std::string_view();
}

// Success is reported apart from the value because index 0 is a real button. When no name matches,
// out keeps its old value.
bool GamepadButtonFromName(std::string_view name, GamepadButton& out)
{
    for (size_t i = 0; i < size_t(GamepadButton::Count); ++i)
        if (kButtonNames[i] == name)
        {
            out = GamepadButton(i);
            return true;
        }
    return false;
}

InputSystem::InputSystem(Engine& engine) : engine_(&engine) {}

uint64_t InputSystem::Now() const
{
    return engine_->Time().frameCount;
}

void InputSystem::Push(InputEvent event)
{
    // Observers run before paused_ is tested, so if one calls SetPaused here, the new state
    // already decides whether this same event is queued or dropped.
    pushed_.Invoke(event);
    if (paused_)
    {
        if (event.type != InputEventType::Resize)
            return;
        // The paused frame is still drawn, at the window's new size.
        SetScreenSize(int(event.position.x), int(event.position.y));
    }
    queue_.push_back(std::move(event));
}

void InputSystem::SetPaused(bool paused)
{
    if (paused == paused_)
        return;
    if (paused)
    {
        // What will be held once the queue is applied: the applied state, then the queue over it.
        std::array<bool, size_t(Key::Count)> keys{};
        for (size_t k = 0; k < keys.size(); ++k)
            keys[k] = keys_[k].held;
        std::array<bool, size_t(GamepadButton::Count)> buttons{};
        for (size_t b = 0; b < buttons.size(); ++b)
            buttons[b] = buttons_[b].held;
        held_.clear();
        for (const Pointer& p : pointers_)
            if (p.held)
                held_.push_back({p.id, p.position});
        Vec2 stick = stick_;
        for (const InputEvent& e : queue_)
        {
            auto pointer = std::find_if(held_.begin(), held_.end(),
                                        [&](const HeldPointer& h) { return h.id == e.touchId; });
            switch (e.type)
            {
            case InputEventType::KeyDown:
            case InputEventType::KeyUp:
                // The last queued event wins. A held key with a KeyUp already queued ends false
                // and gets no second release; a KeyDown still queued ends true and gets a KeyUp
                // behind it, so the next pass reports both press and release.
                if (size_t(e.key) < keys.size())
                    keys[size_t(e.key)] = e.type == InputEventType::KeyDown;
                break;
            case InputEventType::GamepadButtonDown:
            case InputEventType::GamepadButtonUp:
                if (size_t(e.button) < buttons.size())
                    buttons[size_t(e.button)] = e.type == InputEventType::GamepadButtonDown;
                break;
            case InputEventType::GamepadStick:
                stick = ClampAxes(e.position);
                break;
            case InputEventType::PointerDown:
            case InputEventType::PointerMove:
                // Follows the same rules as Apply: a second down for a held pointer just moves it,
                // and a move without a press is hovering and adds nothing.
                if (pointer != held_.end())
                    pointer->position = e.position;
                else if (e.type == InputEventType::PointerDown)
                    held_.push_back({e.touchId, e.position});
                break;
            case InputEventType::PointerUp:
            case InputEventType::PointerCancel:
                if (pointer != held_.end())
                    held_.erase(pointer);
                break;
            case InputEventType::Resize:
            case InputEventType::Click:
                break;
            }
        }
        // Pushed while not yet paused, so that observers record them like any other event.
        for (size_t k = 1; k < keys.size(); ++k)
            if (keys[k])
                Push(InputEvent::KeyUp(Key(k)));
        for (size_t b = 0; b < buttons.size(); ++b)
            if (buttons[b])
                Push(InputEvent::ButtonUp(GamepadButton(b)));
        for (const HeldPointer& h : held_)
            Push(InputEvent::PointerCancel(h.position, h.id));
        if (stick != Vec2())
            Push(InputEvent::Stick(Vec2()));
    }
    // Set last, because once it is true Push drops everything but a Resize, the releases above
    // included. Resuming changes only this flag; the queued releases take effect in the next input
    // pass.
    paused_ = paused;
}

EventToken InputSystem::SubscribePushed(std::function<void(const InputEvent&)> observer)
{
    return pushed_.Subscribe(std::move(observer));
}

void InputSystem::SetScreenSize(int width, int height)
{
    screenWidth_ = std::max(width, 1);
    screenHeight_ = std::max(height, 1);
}

void InputSystem::Press(Switch& s, uint64_t frame)
{
    // A repeated down event keeps the first pressFrame, so a key held over several frames reads as
    // pressed in one of them only.
    if (s.held)
        return;
    s.held = true;
    s.pressFrame = frame;
}

void InputSystem::Release(Switch& s, uint64_t frame)
{
    // An up event for a switch that is not held leaves no stamp, for example the real key-up after
    // SetPaused has already released the key.
    if (!s.held)
        return;
    s.held = false;
    s.releaseFrame = frame;
}

bool InputSystem::KeyHeld(Key key) const
{
    return size_t(key) < keys_.size() && keys_[size_t(key)].held;
}

bool InputSystem::KeyPressedThisFrame(Key key) const
{
    // Stamp 0 means never pressed. Without this test an untouched key would read as pressed while
    // the frame count is still 0.
    return size_t(key) < keys_.size() && keys_[size_t(key)].pressFrame != 0 &&
           keys_[size_t(key)].pressFrame == Now();
}

bool InputSystem::KeyReleasedThisFrame(Key key) const
{
    return size_t(key) < keys_.size() && keys_[size_t(key)].releaseFrame != 0 &&
           keys_[size_t(key)].releaseFrame == Now();
}

bool InputSystem::GamepadButtonHeld(GamepadButton b) const
{
    return size_t(b) < buttons_.size() && buttons_[size_t(b)].held;
}

bool InputSystem::GamepadButtonPressedThisFrame(GamepadButton b) const
{
    return size_t(b) < buttons_.size() && buttons_[size_t(b)].pressFrame != 0 &&
           buttons_[size_t(b)].pressFrame == Now();
}

bool InputSystem::GamepadButtonReleasedThisFrame(GamepadButton b) const
{
    return size_t(b) < buttons_.size() && buttons_[size_t(b)].releaseFrame != 0 &&
           buttons_[size_t(b)].releaseFrame == Now();
}

Pointer* InputSystem::Find(int touchId)
{
    for (Pointer& p : pointers_)
        if (p.id == touchId)
            return &p;
    return nullptr;
}

const Pointer* InputSystem::GetPointer(int touchId) const
{
    // Find only reads, so casting const away changes nothing. The result points into pointers_ and
    // must not be kept past the next Input, which may erase or move entries.
    return const_cast<InputSystem*>(this)->Find(touchId);
}

bool InputSystem::PointerHeld(int touchId) const
{
    const Pointer* p = GetPointer(touchId);
    return p && p->held;
}

bool InputSystem::PointerPressedThisFrame(int touchId) const
{
    const Pointer* p = GetPointer(touchId);
    return p && p->pressFrame != 0 && p->pressFrame == Now();
}

bool InputSystem::PointerReleasedThisFrame(int touchId) const
{
    const Pointer* p = GetPointer(touchId);
    return p && p->releaseFrame != 0 && p->releaseFrame == Now();
}

void InputSystem::Input()
{
    const uint64_t now = Now();
    passFrame_ = now;
    // A pointer released in an earlier frame has had its frame of "released" and goes.
    std::erase_if(pointers_, [now](const Pointer& p) { return !p.held && p.releaseFrame != now; });
    for (Pointer& p : pointers_)
        p.delta = Vec2();

    // Swap rather than move, so both vectors keep their capacity: a quiet frame allocates nothing.
    frameEvents_.clear();
    // queue_ receives the vector just cleared, so events pushed from here on wait for the next
    // pass.
    frameEvents_.swap(queue_);
    for (const InputEvent& e : frameEvents_)
        Apply(e);
}

void InputSystem::Apply(const InputEvent& e)
{
    const uint64_t now = passFrame_;
    switch (e.type)
    {
    case InputEventType::KeyDown:
    case InputEventType::KeyUp:
        if (e.key == Key::None || size_t(e.key) >= keys_.size())
            return;
        if (e.type == InputEventType::KeyDown)
            Press(keys_[size_t(e.key)], now);
        else
            Release(keys_[size_t(e.key)], now);
        return;
    case InputEventType::GamepadButtonDown:
    case InputEventType::GamepadButtonUp:
        if (size_t(e.button) >= buttons_.size())
            return;
        if (e.type == InputEventType::GamepadButtonDown)
            Press(buttons_[size_t(e.button)], now);
        else
            Release(buttons_[size_t(e.button)], now);
        return;
    case InputEventType::GamepadStick:
        stick_ = ClampAxes(e.position);
        return;
    case InputEventType::Resize:
        SetScreenSize(int(e.position.x), int(e.position.y));
        return;
    case InputEventType::Click:
        return; // the UI pass delivers it
    case InputEventType::PointerDown:
    case InputEventType::PointerMove:
    case InputEventType::PointerUp:
    case InputEventType::PointerCancel:
        break;
    }

    // Done before the held checks, so a hovering mouse, which has no entry in pointers_, still
    // updates the position.
    if (e.touchId == 0)
        pointerPosition_ = e.position;
    Pointer* p = Find(e.touchId);
    switch (e.type)
    {
    case InputEventType::PointerDown:
        // A second down for a held pointer counts as a move; pressPosition and pressFrame stay
        // those of the first press.
        if (p && p->held)
        {
            p->delta += e.position - p->position;
            p->position = e.position;
            return;
        }
        // An entry released earlier in this pass is still listed and is reused with its
        // releaseFrame, so the release and the new press both show this frame.
        if (!p)
        {
            pointers_.push_back({});
            p = &pointers_.back();
            p->id = e.touchId;
        }
        p->position = p->pressPosition = e.position;
        p->held = true;
        p->pressFrame = now;
        return;
    case InputEventType::PointerMove:
        if (p && p->held)
        {
            // Steps add up over the pass: x going from 10 to 14 to 20 gives 4 + 6 = 10. The sum
            // must come before position is overwritten.
            p->delta += e.position - p->position;
            p->position = e.position;
        }
        return;
    case InputEventType::PointerUp:
    case InputEventType::PointerCancel:
        if (p && p->held)
        {
            p->delta += e.position - p->position;
            p->position = e.position;
            p->held = false;
            p->releaseFrame = now;
        }
        return;
    default:
        return;
    }
}
} // namespace platform
