/*
 * Holds the level index and the coin balance in memory and copies both to the preferences store.
 * Creation loads them, the adders change one and write both, and Save also has the stores write
 * their files. The values in memory win: a change made to these keys elsewhere is overwritten by
 * the next write here.
 */
#include "flow/PlayerPrefsController.hpp"

#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/store/PreferencesStore.hpp"

#include <algorithm>
#include <cstdint>

namespace
{
int WrappingAdd(int a, int b)
{
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
} // namespace

int PlayerPrefsController::CurrentLevel() const
{
    return WrappingAdd(currentLevel, 1);
}

int PlayerPrefsController::CurrentIndexLevel() const
{
    return LevelSceneIndex(currentLevel, gameSettings->CountLevels(), gameSettings->OffsetCountScene());
}

void PlayerPrefsController::AddCurrentLevel()
{
    currentLevel = WrappingAdd(currentLevel, 1);
    WriteBoth();
}

void PlayerPrefsController::AddCountCoin(int add)
{
    countCoin = WrappingAdd(countCoin, add);
    WriteBoth();
}

void PlayerPrefsController::Save()
{
    WriteBoth();
    GetEngine().FlushStores();
}

void PlayerPrefsController::onCreated()
{
    auto& store = GetEngine().Preferences();
    currentLevel = ReadLevel(store, PrefsLevel);
    // A new level never starts poorer than the starting balance.
    countCoin = std::max(store.GetInt(PrefsCountCoin, DefaultCountCoin), DefaultCountCoin);
}

// Call this after creation and before anything writes: with 10 coins stored, creation raises the
// balance to 25, and 10 can be read back only until WriteBoth stores the 25.
void PlayerPrefsController::KeepStoredBalance()
{
    // With no stored balance, the one in memory stays.
    countCoin = GetEngine().Preferences().GetInt(PrefsCountCoin, countCoin);
}

int PlayerPrefsController::ReadLevel(platform::PreferencesStore& store, const std::string& key)
{
    const int level = store.GetInt(key, 0);
    if (level >= 0)
        return level;
    platform::Log::Warning("Preferences: the stored \"" + key + "\" " + std::to_string(level) +
                           " is not a level index; the first level is played");
    store.SetInt(key, 0);
    return 0;
}

void PlayerPrefsController::onDisabled()
{
    WriteBoth();
}

void PlayerPrefsController::WriteBoth()
{
    auto& store = GetEngine().Preferences();
    store.SetInt(PrefsLevel, currentLevel);
    store.SetInt(PrefsCountCoin, countCoin);
}
