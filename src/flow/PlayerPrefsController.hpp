// The level's view of the two numbers that persist between runs: the level index and the coin
// balance. Loaded once on creation, written through to the preferences store on every change and
// once more when the component is disabled (which a scene load does).
#pragma once

#include "flow/GameSettings.hpp"
#include "platform/scene/Component.hpp"

#include <memory>
#include <string>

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

    void onCreated() override;
    void onDisabled() override;

    static constexpr int DefaultCountCoin = 25;

private:
    void WriteBoth();
};
