// The panel of a lost level, whose button plays the level again. The restart throws away every
// running tween first, so nothing of the old scene animates into the reloaded one.
#pragma once

#include "common/Handle.hpp"
#include "flow/BasePanel.hpp"

namespace platform
{
class Button;
class Engine;
} // namespace platform

class PanelLose : public BasePanel
{
public:
    Ref<platform::Button> buttonRestart;

    platform::Button* ButtonRestart() const { return buttonRestart.Get(); }

    // Adds the restart listener to the button.
    void onStarted() override;

    // The restart listener. It holds no panel state: the panel is gone once the reload happens.
    static void Restart(platform::Engine& engine);
};
