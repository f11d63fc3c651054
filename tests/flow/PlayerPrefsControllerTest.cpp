/*
 * Checks how the stored level and coin balance are loaded, changed and written back, and how a
 * level number becomes a scene index. The index rule is a free function tested from a table. The
 * other tests put values in the store, create a controller, which loads them, and then compare its
 * getters with the store after each change. Values must be stored before NewController, as a
 * controller already running does not read them again in these tests.
 */
#include "../platform/EngineFixture.hpp"

#include "flow/GameSettings.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "platform/store/PreferencesStore.hpp"

#include <climits>

using namespace platform;

TEST(LevelSceneIndex, FollowsTheWrappingRule)
{
    struct Case
    {
        int level, count, offset, expected;
    };
    // The result is the remainder of level by count, plus the offset: 12 % 5 is 2, plus 1 gives 3,
    // and -4 % 3 is -1, plus 1 gives 0. INT_MIN with count -1 has its own row because that
    // remainder overflows in C++.
    const Case cases[] = {
        {0, 5, 1, 1},
        {4, 5, 1, 5},
        {5, 5, 1, 1},
        {12, 5, 1, 3}, // wraps after the last
        {7, 0, 1, 8},  // count 0: no wrapping
        {0, -1, 1, 1},
        {9, -1, 1, 1},
        {-9, -1, 4, 4},
        {INT_MIN, -1, 2, 2},      // count -1: always offset
        {4, -3, 1, 2},            // a negative count acts like its size
        {-4, 3, 1, 0},            // the remainder keeps the level's sign
        {INT_MAX, 0, 1, INT_MIN}, // sums wrap, never trap
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelSceneIndex(c.level, c.count, c.offset), c.expected)
            << "level " << c.level << " count " << c.count << " offset " << c.offset;
}

namespace
{
class PlayerPrefsTest : public testing_support::EngineTest
{
protected:
    std::shared_ptr<GameSettings> settings = std::make_shared<GameSettings>();

    PlayerPrefsTest()
    {
        // Three levels with an offset of 1 take the scene indexes 1 to 3.
        settings->countLevels = 3;
        settings->offsetCountScene = 1;
    }

    PreferencesStore& store() { return engine.Preferences(); }

    // A level scene's controller, created the way a scene load creates it.
    PlayerPrefsController& NewController()
    {
        scene().BeginBatch();
        auto& c = Make("game").AddComponent<PlayerPrefsController>();
        c.gameSettings = settings;
        scene().EndBatch(true);
        return c;
    }
};
} // namespace

TEST_F(PlayerPrefsTest, FirstRunGivesTheDefaults)
{
    auto& c = NewController();
    EXPECT_EQ(c.currentLevel, 0);
    EXPECT_EQ(c.CurrentLevel(), 1);
    EXPECT_EQ(c.CountCoin(), 25);
    EXPECT_EQ(c.CurrentIndexLevel(), 1);
    EXPECT_EQ(c.PrefsLevel, "Level");
    EXPECT_EQ(c.PrefsCountCoin, "CountCoin");
}

TEST_F(PlayerPrefsTest, TheBalanceLoadsAsAtLeastTwentyFive)
{
    const std::pair<int, int> cases[] = {{10, 25}, {0, 25}, {-5, 25}, {25, 25}, {26, 26}, {INT_MAX, INT_MAX}};
    for (auto [stored, loaded] : cases)
    {
        store().SetInt("CountCoin", stored);
        auto& c = NewController();
        EXPECT_EQ(c.CountCoin(), loaded) << "stored " << stored;
        scene().Destroy(&c.gameObject());
        // The frame completes the destroy, and with it the controller's write on disable, before
        // the next case stores its value; a later write would replace that value.
        engine.Frame(Dt);
    }
}

TEST_F(PlayerPrefsTest, EveryChangeWritesBothKeys)
{
    store().SetInt("Level", 2);
    auto& c = NewController();
    // No balance is stored, so it loads as 25 and drops to 24. The floor of 25 applies on loading
    // and not on spending.
    c.AddCountCoin(-1);
    EXPECT_EQ(c.CountCoin(), 24);
    // The fallback of -100 is a value no step here produces, so a key that was never written
    // cannot pass for a right one.
    EXPECT_EQ(store().GetInt("CountCoin", -100), 24);
    EXPECT_EQ(store().GetInt("Level", -100), 2);

    c.AddCurrentLevel();
    EXPECT_EQ(c.CurrentLevel(), 4);
    EXPECT_EQ(store().GetInt("Level", -100), 3);
    // The level is now 3, and 3 % 3 + 1 is 1, although the displayed level goes on to 4.
    EXPECT_EQ(c.CurrentIndexLevel(), 1) << "level index 3 of 3 wraps to the first level scene";
}

TEST_F(PlayerPrefsTest, ASpentBalanceIsStoredAndRaisedAgainOnTheNextLoad)
{
    auto& c = NewController();
    // 25 - 22 leaves 3.
    c.AddCountCoin(-22);
    EXPECT_EQ(store().GetInt("CountCoin", -100), 3);
    // Changing the field behind the controller's back is caught by the write on disable.
    c.countCoin = 7;
    // Unloading disables the controller, which triggers the write; c must not be used after this.
    scene().UnloadNonPersistent();
    EXPECT_EQ(store().GetInt("CountCoin", -100), 7);
    EXPECT_EQ(NewController().CountCoin(), 25);
}
