// The level's view of the two numbers that persist between runs: the level index and the coin
// balance. Loaded once on creation, written through to the preferences store on every change and
// once more when the component is disabled (which a scene load does).
#pragma once

#include "flow/GameSettings.hpp"
#include "platform/scene/Component.hpp"

#include <memory>
#include <string>

namespace platform
{
class PreferencesStore;
}

class PlayerPrefsController : public platform::Component
{
public:
    std::shared_ptr<GameSettings> gameSettings;
    const std::string PrefsLevel = "Level";
    const std::string PrefsCountCoin = "CountCoin";
    int currentLevel = 0;
    int countCoin = 0;

    // The level number shown to the player, from 1.
    int CurrentLevel() const;
    int CountCoin() const { return countCoin; }
    // The build index of the current level's scene.
    int CurrentIndexLevel() const;

    void AddCurrentLevel();
    // `add` may be negative; nothing stops the balance from going below zero.
    void AddCountCoin(int add);
    // Writes both keys and has every store write its file now (with the park's, see
    // Engine::FlushStores) rather than with its next batched write (at most a second later): for
    // what a hard kill must not undo, such as coins spent on a purchase or an upgrade, or a level
    // won.
    void Save();

    // The balance as stored, without the top-up to the starting balance a new level gets: for a
    // level that goes on from its stored park, which would otherwise be paid for again.
    void KeepStoredBalance();

    void onCreated() override;
    void onDisabled() override;

    static constexpr int DefaultCountCoin = 25;

    // The level index stored under `key`, 0 when none is. A negative one (a hand-edited or foreign
    // file; no play stores one) would wrap to the boot scene or to no scene at all: it reads as 0,
    // with a warning, and 0 is stored, so the next read does not warn again.
    static int ReadLevel(platform::PreferencesStore& store, const std::string& key);

private:
    void WriteBoth();
};
