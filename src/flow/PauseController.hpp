// Pausing a level in play: the pause button on the in-game panel, Escape or the gamepad's start
// button stand the game still under the pause panel; its resume button, Escape or start again
// let it go on. Only while the in-game panel is up (the pause button can be pressed): the start,
// win and lose panels are pauses of their own.
//
// The game stands still through the engine's time scale (0 while paused), so the panels, their
// buttons and the keys still work; the pause panel's animator runs on unscaled time to show.
// What is heard pauses with it. A
// pause also writes every store at once (the park and the progress), since a paused game on a
// phone is often ended by the system without another frame. Leaving the scene unpauses.
#pragma once

#include "common/Handle.hpp"
#include "platform/scene/Component.hpp"

namespace platform
{
class Button;
}
class PanelPause;
class PanelSettings;

class PauseController : public platform::Component
{
public:
    Ref<PanelPause> panelPause;
    Ref<platform::Button> buttonPause;
    // The pause panel's settings button and the settings it opens; either may be left out. A
    // resume closes the settings too.
    Ref<platform::Button> buttonSettings;
    Ref<PanelSettings> settings;

    bool IsPaused() const { return paused_; }

    void onStarted() override;
    void onFrame() override;
    void onDisabled() override;

    // Each does nothing when the game already is in that state; Pause also when it is not in play.
    void Pause();
    void Resume();

private:
    bool paused_ = false;
};
