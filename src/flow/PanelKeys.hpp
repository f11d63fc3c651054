// Pressing a panel's button without a pointer: Enter, Space or the gamepad's south button press
// the main button of the panel that is up (start, continue, restart, resume). The buttons are
// listed in order of precedence, the pause panel's first since it stands over the others; the
// first that a tap would reach now (IsInteractable: its panel shown) is clicked, through the
// same listeners as a tap, at most one per press.
#pragma once

#include "common/Handle.hpp"
#include "platform/scene/Component.hpp"

#include <vector>

namespace platform
{
class Button;
class InputSystem;
} // namespace platform

class PanelKeys : public platform::Component
{
public:
    std::vector<Ref<platform::Button>> buttons;

    void onFrame() override;

    // Enter, Space or the gamepad's south button went down in this frame.
    static bool ConfirmPressed(const platform::InputSystem& input);
};
