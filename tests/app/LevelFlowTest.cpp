// The real assets, loaded headless: the boot scene hands over to the stored level's scene.
#include "app/App.hpp"
#include "flow/PlayerPrefsController.hpp"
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
    EXPECT_FALSE(log.Contains("error"));
}
