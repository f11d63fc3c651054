/*
 * Keeps three on/off switches in the preferences store and carries them to the audio system and
 * the button labels. Creation applies the stored values; the start hooks up the buttons and writes
 * the labels. A toggle stores the new value first and then applies and refreshes, because both of
 * those read the store again instead of being handed the value. The component holds no copy of a
 * switch's state.
 */
#include "flow/PanelSettings.hpp"

#include "platform/audio/AudioSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"

bool PanelSettings::IsOn(platform::Engine& engine, const char* key)
{
    return engine.Preferences().GetInt(key, 1) != 0;
}

void PanelSettings::Apply(platform::Engine& engine)
{
    platform::AudioSystem& audio = engine.Audio();
    const bool sound = IsOn(engine, PrefsSound);
    audio.SetGroupEnabled(platform::AudioGroup::Effects, sound);
    // One switch drives two groups, so effects and interface sounds go on and off together.
    audio.SetGroupEnabled(platform::AudioGroup::UI, sound);
    audio.SetGroupEnabled(platform::AudioGroup::Music, IsOn(engine, PrefsMusic));
    audio.SetHapticsEnabled(IsOn(engine, PrefsVibration));
}

void PanelSettings::onCreated()
{
    Apply(GetEngine());
}

void PanelSettings::onStarted()
{
    // The listeners hold this handle and look it up at each click, so a click that finds no panel
    // does nothing.
    Ref<PanelSettings> self(this);
    auto listen = [&self](const Ref<platform::Button>& button, auto action)
    {
        // A button left unset is skipped, and the others still get their listeners.
        if (platform::Button* b = button.Get())
            b->OnClick().AddListener(
                [self, action]
                {
                    if (PanelSettings* p = self.Get())
                        action(*p);
                });
    };
    listen(buttonOpen, [](PanelSettings& p) { p.Show(true); });
    listen(buttonClose, [](PanelSettings& p) { p.Show(false); });
    listen(buttonSound, [](PanelSettings& p) { p.Toggle(PrefsSound); });
    listen(buttonMusic, [](PanelSettings& p) { p.Toggle(PrefsMusic); });
    listen(buttonVibration, [](PanelSettings& p) { p.Toggle(PrefsVibration); });
    Refresh();
}

void PanelSettings::Toggle(const char* key)
{
    platform::Engine& engine = GetEngine();
    // The old state is read before the write; a key not stored yet reads as on, so its first
    // toggle stores 0.
    engine.Preferences().SetInt(key, IsOn(engine, key) ? 0 : 1);
    // Written at once, as a purchase is: a player who turns the sound off and closes the game
    // within the batched write's second must not hear it again at the next start.
    engine.FlushStores();
    Apply(engine);
    Refresh();
}

void PanelSettings::Show(bool show)
{
    if (platform::GameObject* p = panel.Get())
        p->SetActive(show);
    Refresh();
}

void PanelSettings::Refresh()
{
    platform::Engine& engine = GetEngine();
    auto label = [&engine](const Ref<platform::Text>& text, const char* name, const char* key)
    {
        if (platform::Text* t = text.Get())
            t->SetText(std::string(name) + (IsOn(engine, key) ? ": ON" : ": OFF"));
    };
    label(textSound, "SOUND", PrefsSound);
    label(textMusic, "MUSIC", PrefsMusic);
    label(textVibration, "VIBRATION", PrefsVibration);
}
