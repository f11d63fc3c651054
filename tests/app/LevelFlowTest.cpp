// The real assets, loaded headless: the boot scene hands over to the stored level's scene, every level
// loads without a warning, and each later level has more trampolines at higher prices.
#include "app/App.hpp"
#include "flow/GameController.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "park/TrampolineBuy.hpp"
#include "park/TrampolineController.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/store/PreferencesStore.hpp"

#include <gtest/gtest.h>

using namespace platform;

namespace
{
EngineOptions RealAssets()
{
    EngineOptions o;
    o.assetsDir = TP_SOURCE_ASSETS;
    return o; // preferences in memory
}
} // namespace

TEST(LevelFlow, TheBootSceneLoadsTheStoredLevelAtTheEndOfItsFirstFrame)
{
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 1}, {4, 2}};
    for (auto [level, buildIndex] : cases)
    {
        LogCapture log;
        Engine engine(RealAssets());
        RegisterGameTypes(engine);
        engine.Preferences().SetInt("Level", level);
        ASSERT_TRUE(engine.LoadSceneNow(0));
        EXPECT_EQ(engine.ActiveSceneName(), "Boot");
        engine.Frame(1.0f / 60);
        EXPECT_EQ(engine.ActiveSceneIndex(), buildIndex) << "level " << level;
        auto* prefs = engine.GetScene().FindObjectOfType<PlayerPrefsController>();
        ASSERT_NE(prefs, nullptr);
        EXPECT_EQ(prefs->CurrentLevel(), level + 1);
        EXPECT_EQ(prefs->CurrentIndexLevel(), buildIndex);
        EXPECT_EQ(Log::Count(LogLevel::Error), 0);
    }
}

TEST(LevelFlow, EveryLevelSceneLoadsCleanly)
{
    LogCapture log;
    Engine engine(RealAssets());
    RegisterGameTypes(engine);
    for (const char* name : {"Level1", "Level2", "Level3"})
    {
        EXPECT_TRUE(engine.LoadSceneNow(name)) << name;
        engine.Frame(1.0f / 60);
    }
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0);
}

TEST(LevelFlow, LaterLevelsHaveMoreTrampolinesAndHigherPrices)
{
    struct Level
    {
        const char* name;
        size_t trampolines;
    };
    LogCapture log;
    Engine engine(RealAssets());
    RegisterGameTypes(engine);
    int previousTop = 0;
    for (auto [name, count] : {Level{"Level1", 3}, Level{"Level2", 4}, Level{"Level3", 5}})
    {
        ASSERT_TRUE(engine.LoadSceneNow(name));
        engine.Frame(1.0f / 60);
        auto zones = engine.GetScene().FindObjectsOfType<TrampolineBuy>();
        ASSERT_EQ(zones.size(), count) << name;
        // Every trampoline of the level counts towards the win, and each has a zone selling it.
        EXPECT_EQ(engine.GetScene().FindObjectOfType<GameController>()->trampolines.size(), count) << name;
        int previous = 0;
        for (TrampolineBuy* zone : zones)
        {
            ASSERT_NE(zone->trampolineController.Get(), nullptr) << name;
            EXPECT_GT(zone->price, previous) << name << ": prices rise from one zone to the next";
            previous = zone->price;
        }
        // A new level starts with the minimum balance and can always buy its first trampoline.
        EXPECT_LE(zones.front()->price, PlayerPrefsController::DefaultCountCoin) << name;
        EXPECT_GT(previous, previousTop) << name;
        previousTop = previous;
    }
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
}
