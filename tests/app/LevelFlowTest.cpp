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

#include <climits>

using namespace platform;

namespace
{
EngineOptions RealAssets()
{
    EngineOptions o;
    o.assetsDir = TP_SOURCE_ASSETS;
    return o; // preferences in memory
}

int Logged(LogLevel level)
{
    int n = 0;
    for (const LogEntry& e : Log::Entries())
        n += e.level == level ? e.count : 0;
    return n;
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
        EXPECT_EQ(Logged(LogLevel::Error), 0);
    }
}

TEST(LevelFlow, ANegativeStoredLevelPlaysTheFirstLevelWithOneWarning)
{
    // Left as they are, -1 and -4 give the boot scene itself, -2 no scene at all.
    for (int stored : {-1, -2, -4, INT_MIN})
    {
        SCOPED_TRACE(stored);
        LogCapture log;
        Engine engine(RealAssets());
        RegisterGameTypes(engine);
        engine.Preferences().SetInt("Level", stored);
        ASSERT_TRUE(engine.LoadSceneNow(0));
        for (int i = 0; i < 3; ++i)
            engine.Frame(1.0f / 60);
        EXPECT_EQ(engine.ActiveSceneIndex(), 1);
        EXPECT_EQ(engine.SceneLoads(), 2) << "the boot scene and the first level, once each";
        EXPECT_EQ(engine.GetScene().FindObjectOfType<PlayerPrefsController>()->CurrentLevel(), 1);
        EXPECT_EQ(engine.Preferences().GetInt("Level", -100), 0);
        EXPECT_EQ(Logged(LogLevel::Error), 0);
        EXPECT_EQ(Logged(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains("\"Level\" " + std::to_string(stored)));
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
    EXPECT_EQ(Logged(LogLevel::Error), 0);
    EXPECT_EQ(Logged(LogLevel::Warning), 0);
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
    EXPECT_EQ(Logged(LogLevel::Error), 0);
}
