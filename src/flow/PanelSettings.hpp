// The settings panel behind the gear on the start panel (and the pause panel's settings button):
// sound, music and vibration switches.
//
// Each switch is a preference (1 on, 0 off; a store without the key has it on) that takes effect
// at once, through the audio facility, and again at the start of every level. The panel is an
// object of its own, above every panel, shown by the gear and hidden by its close button; it
// covers the start panel and the pause panel while open, so a tap on it never reaches them.
#pragma once

#include "common/Handle.hpp"
#include "platform/scene/Component.hpp"

#include <string>

namespace platform
{
class Button;
class Engine;
class GameObject;
class Text;
} // namespace platform

class PanelSettings : public platform::Component
{
public:
    static constexpr const char* PrefsSound = "SettingSound";
    static constexpr const char* PrefsMusic = "SettingMusic";
    static constexpr const char* PrefsVibration = "SettingVibration";

    Ref<platform::Button> buttonOpen;
    Ref<platform::GameObject> panel;
    Ref<platform::Button> buttonSound;
    Ref<platform::Button> buttonMusic;
    Ref<platform::Button> buttonVibration;
    Ref<platform::Button> buttonClose;
    Ref<platform::Text> textSound;
    Ref<platform::Text> textMusic;
    Ref<platform::Text> textVibration;

    // Sets the audio facility's switches from the stored preferences.
    static void Apply(platform::Engine& engine);
    static bool IsOn(platform::Engine& engine, const char* key);

    void Toggle(const char* key);
    void Show(bool show);

    void onCreated() override;
    void onStarted() override;

private:
    void Refresh();
};
