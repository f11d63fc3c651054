/*
 * Turns a confirm press into a click on the first listed button that can be pressed now, or into
 * nothing when none can.
 */
#include "flow/PanelKeys.hpp"

#include "platform/input/InputSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/UISystem.hpp"

bool PanelKeys::ConfirmPressed(const platform::InputSystem& input)
{
    return input.KeyPressedThisFrame(platform::Key::Enter) ||
           input.KeyPressedThisFrame(platform::Key::Space) ||
           input.GamepadButtonPressedThisFrame(platform::GamepadButton::South);
}

void PanelKeys::onFrame()
{
    if (!ConfirmPressed(GetEngine().Input()))
        return;
    for (const Ref<platform::Button>& b : buttons)
        if (platform::Button* button = b.Get(); button && button->IsInteractable())
        {
            GetEngine().UI().Click(*button);
            // Stops here so that the same press can't also reach a later button that this click
            // has just made interactable.
            return;
        }
}
