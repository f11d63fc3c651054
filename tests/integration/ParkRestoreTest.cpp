// Level1 as shipped, headless, starting from a park the store holds: what the park's file keeps
// stands as play left it, and a win clears it so the next level starts fresh.
#include "LevelFixture.hpp"

#include "characters/SettingsCharacter.hpp"
#include "economy/PanelUpgrade.hpp"
#include "economy/ParkKeeper.hpp"
#include "economy/ParkStats.hpp"
#include "economy/UpgradeController.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "guidance/OnboardingArrow.hpp"
#include "guidance/OnboardingController.hpp"
#include "workers/Worker.hpp"
#include "workers/WorkersController.hpp"

using namespace level_test;

namespace
{
// Level 1 with trampoline 1 bought (one capacity upgrade on it), trampoline 2 part paid, and
// one upgrade of each kind with the worker it hired.
ParkKeeper::Values Level1Park()
{
    return {{"format", ParkKeeper::Format},
            {"level", 0},
            {"scene", 1},
            {"trampolines", 3},
            {"trampoline1.price", 0},
            {"trampoline1.points", 1},
            {"trampoline2.price", 25},
            {"trampoline2.points", 0},
            {"trampoline3.price", 120},
            {"trampoline3.points", 0},
            {"upgrade.workerSpeed", 1},
            {"upgrade.workers", 1},
            {"upgrade.trampolineCapacity", 1},
            {"workersHired", 1}};
}
} // namespace

class ParkRestore : public LevelTest
{
protected:
    PreferencesStore& Park() { return engine.Document(ParkKeeper::FileName); }
    void Store(const ParkKeeper::Values& park, int coins)
    {
        for (const auto& [key, value] : park)
            Park().SetInt(key, value);
        engine.Preferences().SetInt("Level", 0);
        engine.Preferences().SetInt("CountCoin", coins);
    }
    WorkersController& Workers() { return *scene().FindObjectOfType<WorkersController>(); }
};

TEST_F(ParkRestore, WhatWasBoughtStandsAsPlayLeftIt)
{
    // Below the starting balance: a level going on from its park is not topped up again.
    Store(Level1Park(), 3);
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frame();
    EXPECT_TRUE(engine.Service<ParkStats>().parkRestored);
    EXPECT_EQ(Game().GetCountCoin(), 3);

    TrampolineController& bought = Trampoline(1);
    EXPECT_TRUE(bought.IsActive());
    EXPECT_TRUE(TrampolineAir(1).IsActive);
    EXPECT_EQ(bought.transform().LocalScale(), bought.defaultScale) << "no purchase animation";
    EXPECT_EQ(bought.indexPointJump, 1);
    EXPECT_FALSE(Zone(1).canvas->Enabled());
    EXPECT_FALSE(Named("TrampolineZone1").Find("Corners")->gameObject().ActiveSelf());
    EXPECT_EQ(Zone(2).price, 25);
    EXPECT_EQ(Zone(2).textPrice->GetText(), "25");
    EXPECT_FALSE(Trampoline(2).IsActive());
    EXPECT_FALSE(Game().IsWon());

    PanelUpgrade& panel = *Upgrade().panelUpgrade;
    for (PanelUpgrade::ItemUpgrade* item :
         {&panel.WorkerSpeed(), &panel.Workers(), &panel.TrampolineCapacity()})
    {
        EXPECT_EQ(item->textLevel->GetText(), "lvl 2");
        EXPECT_EQ(item->textPrice->GetText(), item->IsMax() ? "MAX" : std::to_string(item->Price()));
    }
    const SettingsCharacter& speed = *Upgrade().workerSettings;
    EXPECT_FLOAT_EQ(speed.Speed(), speed.speed + 0.2f);

    // The tutorial goes on from the pump: there is nothing left to buy at trampoline 1.
    engine.Input().Push(InputEvent::Click("ButtonTapToStart"));
    ASSERT_TRUE(RunUntil([&] { return Player().IsActive(); }, 1));
    Frames(2);
    EXPECT_TRUE(engine.Service<ParkStats>().started);
    for (OnboardingArrow* arrow : scene().FindObjectsOfType<OnboardingArrow>())
        EXPECT_NE(arrow->endPosition.Get(), &bought.transform())
            << "an arrow points at the bought trampoline";

    // The worker is back at work and fills the restored trampoline.
    ASSERT_EQ(Workers().workers.size(), 1u);
    EXPECT_TRUE(RunUntil([&] { return TrampolineAir(1).GetPrecent() == 1.0f; }, 60))
        << "trampoline1 is only " << TrampolineAir(1).GetPrecent() << " full";
    // The keeper skips frames in which nothing changed, but not one in which the store did.
    const ParkKeeper::Values kept = Park().Values();
    Park().DeleteAll();
    Frame();
    EXPECT_EQ(Park().Values(), kept);
    EXPECT_EQ(Problems(), "");
}

TEST_F(ParkRestore, AWinClearsTheParkAndTheNextLevelStartsFresh)
{
    ParkKeeper::Values park = Level1Park();
    park["trampoline2.price"] = 0;
    Store(park, 30);
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frame();
    ASSERT_TRUE(engine.Service<ParkStats>().parkRestored);
    Trampoline(3).BuyTrampoline();
    ASSERT_TRUE(RunUntil([&] { return Game().IsWon(); }, 2)) << "the last trampoline did not win";
    EXPECT_TRUE(Park().Values().empty());
    EXPECT_EQ(engine.Preferences().GetInt("Level", 0), 1);

    engine.Input().Push(InputEvent::Click("ButtonContinue"));
    ASSERT_TRUE(RunUntil([&] { return engine.ActiveSceneName() == "Level2"; }, 3));
    Frames(2);
    EXPECT_FALSE(engine.Service<ParkStats>().parkRestored);
    EXPECT_EQ(Park().GetInt("level", -1), 1);
    for (TrampolineBuy* zone : scene().FindObjectsOfType<TrampolineBuy>(true))
        EXPECT_EQ(zone->price, zone->totalPrice);
    EXPECT_TRUE(Workers().workers.empty());
    EXPECT_EQ(Problems(), "");
}

TEST_F(ParkRestore, AScenePlayedOutOfTurnLeavesTheStoredParkAlone)
{
    Store(Level1Park(), 30);
    ASSERT_TRUE(engine.LoadSceneNow("Level2"));
    Frames(3);
    EXPECT_FALSE(engine.Service<ParkStats>().parkRestored);
    EXPECT_EQ(Park().Values(), Level1Park());
    EXPECT_EQ(Problems(), "");
}
