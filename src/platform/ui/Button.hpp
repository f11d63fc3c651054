// A button: a rectangle that runs its click list when tapped.
//
// The UI pass delivers a click when a pointer is pressed and released on the same button, has
// not strayed further than the click slop from where it was pressed, and the button is
// interactable both times: its own switch, every canvas group above it, and active and enabled.
// The press goes to the button under the topmost raycast target at the pointer, which may be the
// button itself or a graphic inside it (its label, its image); anything else on top takes the
// press and the button never hears of it. The button's own rectangle counts as a raycast target.
//
// onClick is a designer list (CallbackList.hpp) and takes code listeners too:
//     button->OnClick().AddListener([this] { StartGame(); });
#pragma once

#include "platform/assets/CallbackList.hpp"
#include "platform/scene/Component.hpp"

#include <string>

namespace platform
{
class Button final : public Component
{
public:
    bool interactable = true;
    CallbackList onClick;
    // The sound cue a click plays; empty for none.
    std::string clickCue = "ButtonPress";

    bool Interactable() const { return interactable; }
    void SetInteractable(bool v) { interactable = v; }
    CallbackList& OnClick() { return onClick; }

    // Whether a click would reach it now: active and enabled, its switch on, and every canvas
    // group above it interactable.
    bool IsInteractable() const;
    // Held down by a pointer that has not strayed from it: drawn pushed in, a little darker and
    // smaller with everything on it, so a tap shows it landed before the release clicks.
    bool IsPressed() const { return pressed_; }

private:
    friend class UISystem;
    bool pressed_ = false;
};
} // namespace platform
