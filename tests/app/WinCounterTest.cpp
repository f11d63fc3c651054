/*
 * Checks that a won level raises the counter once, however many frames it stays won, and that each
 * scene load opens the way for a new win.
 */
#include "app/WinCounter.hpp"

#include "../flow/FlowFixture.hpp"

using namespace flow_test;

namespace
{
class FlowWinCounter : public LevelTest
{
protected:
    WinCounter counter;

    void NewLevel()
    {
        files["build.json"] = R"({"scenes": ["scenes/Empty.json"]})";
        files["scenes/Empty.json"] = R"({"objects": []})";
        ASSERT_TRUE(engine.LoadSceneNow("Empty"));
        // Entries of the level before are dropped so that trampolines[0] means the one built next.
        trampolines.clear();
        BuildLevel({.trampolines = 1});
        Step();
    }
    void Step()
    {
        Frames(1);
        counter.AfterFrame(engine);
    }
};
} // namespace

TEST_F(FlowWinCounter, EachWonLevelCountsOnceAcrossSceneLoads)
{
    // Called before NewLevel has loaded a scene; this must count nothing.
    counter.AfterFrame(engine);
    NewLevel();
    Step();
    EXPECT_EQ(counter.Won(), 0);
    trampolines[0]->FinishPurchase();
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(counter.Won(), 1);

    // The same level played again is a second win; a level not won adds nothing.
    NewLevel();
    trampolines[0]->FinishPurchase();
    Step();
    EXPECT_EQ(counter.Won(), 2);
    NewLevel();
    Step();
    EXPECT_EQ(counter.Won(), 2);
}
