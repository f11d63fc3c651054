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

namespace platform
{
class Button final : public Component
{
public:
    bool interactable = true;
    CallbackList onClick;

    bool Interactable() const { return interactable; }
    void SetInteractable(bool v) { interactable = v; }
    CallbackList& OnClick() { return onClick; }

    // Whether a click would reach it now: active and enabled, its switch on, and every canvas
    // group above it interactable.
    bool IsInteractable() const;
};
} // namespace platform
