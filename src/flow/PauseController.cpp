/*
 * Switches the game between running and paused, with paused_ as the record of which it is. Button
 * clicks and the key check of each frame both end in Pause or Resume, which change the flag
 * together with the engine's time scale, the audio and the pause panel. Disabling the component
 * undoes the first three but leaves the panel as it is.
 */
#include "flow/PauseController.hpp"

#include "flow/PanelPause.hpp"
#include "flow/PanelSettings.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/ui/Button.hpp"

void PauseController::onStarted()
{
    panelPause->Activate(false);
    buttonPause->OnClick().AddListener([this] { Pause(); });
    panelPause->ButtonResume()->OnClick().AddListener([this] { Resume(); });
    if (platform::Button* button = buttonSettings.Get())
        button->OnClick().AddListener(
            [this]
            {
                if (PanelSettings* s = settings.Get())
                    s->Show(true);
            });
}

void PauseController::onFrame()
{
    const platform::InputSystem& input = GetEngine().Input();
    if (!input.KeyPressedThisFrame(platform::Key::Escape) &&
        !input.GamepadButtonPressedThisFrame(platform::GamepadButton::Start))
        return;
    if (paused_)
        Resume();
    else
        Pause();
}

void PauseController::onDisabled()
{
    // Time scale and audio pause belong to the engine, so they would stay in force after this
    // component stops. When not paused they are left untouched, whatever their values.
    if (paused_)
    {
        GetEngine().SetTimeScale(1);
        GetEngine().Audio().SetPaused(false);
    }
    paused_ = false;
}

void PauseController::Pause()
{
    if (paused_ || !buttonPause->IsInteractable())
        return;
    paused_ = true;
    GetEngine().SetTimeScale(0);
    GetEngine().Audio().SetPaused(true);
    panelPause->Activate(true);
    GetEngine().FlushStores();
}

void PauseController::Resume()
{
    if (!paused_)
        return;
    paused_ = false;
    GetEngine().SetTimeScale(1);
    GetEngine().Audio().SetPaused(false);
    panelPause->Activate(false);
    if (PanelSettings* s = settings.Get())
        s->Show(false);
}
