// Level1 as shipped, headless: once the first trampoline is bought, a worker hired at the upgrade
// zone fetches air at the pump and fills that trampoline on its own.
#include "LevelFixture.hpp"

#include "economy/PanelUpgrade.hpp"
#include "economy/UpgradeController.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "workers/Worker.hpp"
#include "workers/WorkersController.hpp"

using namespace level_test;

// The test is one chain of timed waits, each setting up the next: the start tap, the walk and
// purchase, the walk and hire, then the worker's own round. Clicks and steering drive the player,
// and only the coin balance is written directly. From the hire on, the worker gets no further
// input, so its progress is its own.
class WorkersLevel : public LevelTest
{
};

TEST_F(WorkersLevel, AWorkerHiredInLevel1FillsTheBoughtTrampoline)
{
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    engine.Input().Push(InputEvent::Click("ButtonTapToStart"));
    ASSERT_TRUE(RunUntil([&] { return Player().IsActive(); }, 1));
    ASSERT_TRUE(SteerTo(ZoneSpot(1), 0.3f, 20)) << "could not walk to the first purchase zone";
    // Buying takes as long as the zone's duration, so the limit follows it: a duration of 5 allows
    // 8 seconds.
    ASSERT_TRUE(RunUntil([&] { return Trampoline(1).IsActive(); }, Zone(1).duration + 3)) << "not bought";

    UpgradeController& upgrade = *scene().FindObjectOfType<UpgradeController>();
    WorkersController& spawner = *scene().FindObjectOfType<WorkersController>();
    PanelUpgrade::ItemUpgrade& hire = upgrade.panelUpgrade->Workers();
    ASSERT_TRUE(SteerTo(Named("UpgradeZone").Position(), 0.3f, 20, [&] { return upgrade.IsActivate(); }))
        << "could not walk into the upgrade zone";
    Frames(30); // the panel's show animation
    PlayerPrefsController& prefs = *upgrade.playerPrefs;
    // Five coins over the price, read before the click, make the deduction exact: at a price of 20
    // the balance goes from 25 to 5.
    prefs.countCoin = hire.Price() + 5;
    engine.Input().Push(InputEvent::Click("ButtonWorkers"));
    Frames(2);
    EXPECT_EQ(prefs.CountCoin(), 5);
    EXPECT_EQ(Game().GetCountCoin(), 5);
    EXPECT_EQ(hire.textLevel->GetText(), "lvl 2");
    ASSERT_EQ(spawner.workers.size(), 1u) << "the click hired nobody";
    // Bound only after the size check, since indexing an empty list would be undefined.
    Worker& worker = *spawner.workers[0];

    ASSERT_TRUE(RunUntil([&] { return worker.isStatePump(); }, 15)) << "the worker never reached the pump";
    ASSERT_TRUE(RunUntil([&] { return worker.GetPrecentInflate() == 1.0f; }, 15)) << "never filled up";
    ASSERT_TRUE(RunUntil([&] { return worker.isStateTrampoline(); }, 15)) << "never stood on trampoline1";
    ASSERT_TRUE(RunUntil([&] { return TrampolineAir(1).GetPrecent() == 1.0f; }, 60))
        << "trampoline1 is only " << TrampolineAir(1).GetPrecent() << " full";
    // Full air and a restored jump count are separate states, so the count gets up to another
    // second to catch up.
    EXPECT_TRUE(RunUntil([&] { return Trampoline(1).currentCountJump == Trampoline(1).countJump; }, 1))
        << "the fill never completed";
    EXPECT_EQ(TrampolineAir(2).GetPrecent(), 0.0f) << "locked trampolines are left alone";
    EXPECT_EQ(Problems(), "");
}
