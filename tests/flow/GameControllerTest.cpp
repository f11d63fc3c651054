/*
 * Plays a level from the start panel to the win and on to the next scene, using the real
 * controller, store, panels and confetti with a fake player, tutorial and trampolines. Start
 * builds the level and runs one frame, Tap presses the start button, and the tests then raise coin
 * or purchase events. Results are read both from the panel texts and from the preferences store,
 * so what is shown and what is kept are checked against each other.
 */
#include "FlowFixture.hpp"

#include "platform/store/PreferencesStore.hpp"
#include "platform/tween/TweenManager.hpp"

using namespace flow_test;

namespace
{
class FlowGameController : public LevelTest
{
protected:
    // Scenes for the continue button: the boot scene and three level scenes.
    void BuildScenes()
    {
        // Boot takes build index 0, which puts L1 to L3 at 1 to 3, in line with the fixture's
        // `countLevels` of 3 and `offsetCountScene` of 1.
        files["build.json"] =
            R"({"scenes": ["scenes/Boot.json", "scenes/L1.json", "scenes/L2.json", "scenes/L3.json"]})";
        for (const char* name : {"Boot", "L1", "L2", "L3"})
            files[std::string("scenes/") + name + ".json"] = R"({"objects": []})";
    }

    void Start(Options options = {})
    {
        BuildLevel(options);
        Frames(1);
    }
    void Tap() { start->ButtonTapToStart()->OnClick().Invoke(); }
    std::string Coins() const { return game->textCountCoins->GetText(); }
    // What the store holds, its defaults included.
    int StoredCoins() { return engine.Preferences().GetInt("CountCoin", 25); }
    // The stored level counts from zero: 0 is shown as "Level 1".
    int StoredLevel() { return engine.Preferences().GetInt("Level", 0); }
};
} // namespace

TEST_F(FlowGameController, AFreshInstallWaitsOnTheStartPanelWithLevelOneAndTwentyFiveCoins)
{
    Start();
    EXPECT_TRUE(Shown(*start));
    EXPECT_FALSE(Shown(*game) || Shown(*win) || Shown(*lose));
    EXPECT_EQ(start->textLevel->GetText(), "Level 1");
    EXPECT_EQ(Coins(), "25");
    EXPECT_EQ(controller->GetCountCoin(), 25);
    EXPECT_FALSE(player->IsActive());
    EXPECT_EQ(onboarding->starts, 0);
    // Time alone must not start the level; only the tap does.
    Frames(10);
    EXPECT_FALSE(player->IsActive());
}

TEST_F(FlowGameController, TheTapShowsTheGamePanelActivatesThePlayerAndStartsTheTutorial)
{
    Start();
    Tap();
    EXPECT_TRUE(Shown(*game));
    EXPECT_FALSE(Shown(*start));
    EXPECT_TRUE(player->IsActive());
    EXPECT_EQ(onboarding->starts, 1);
}

TEST_F(FlowGameController, ALevelWithoutATutorialStartsAllTheSame)
{
    Start({.onboarding = false});
    EXPECT_EQ(controller->onboardingController.Get(), nullptr);
    Tap();
    EXPECT_TRUE(player->IsActive());
    EXPECT_TRUE(Shown(*game));
}

TEST_F(FlowGameController, CoinsAreBookedAndShownAtOnce)
{
    Start();
    Tap();
    // Coins come in by the player's event and by a direct call, and both must book alike: 25 + 3 =
    // 28, then 28 - 1 = 27, and below 27 - 30 = -3.
    player->OnPickUpCoin.Invoke(3);
    EXPECT_EQ(Coins(), "28");
    EXPECT_EQ(StoredCoins(), 28);
    controller->PickUpCoin(-1);
    EXPECT_EQ(Coins(), "27");
    EXPECT_EQ(StoredCoins(), 27);
    EXPECT_EQ(controller->GetCountCoin(), 27);
    // Nothing keeps a caller from going below zero.
    controller->PickUpCoin(-30);
    EXPECT_EQ(Coins(), "-3");
}

TEST_F(FlowGameController, ADisabledControllerBooksNoCoins)
{
    Start();
    controller->SetEnabled(false);
    // The controller has to leave the event when disabled, not just ignore what it receives.
    EXPECT_EQ(player->OnPickUpCoin.Count(), 0u);
    player->OnPickUpCoin.Invoke(5);
    EXPECT_EQ(Coins(), "25");
    EXPECT_EQ(StoredCoins(), 25);
    // Enabling must subscribe exactly once. With two listeners the same 5 coins would be booked
    // twice, giving 35 instead of 30.
    controller->SetEnabled(true);
    player->OnPickUpCoin.Invoke(5);
    EXPECT_EQ(Coins(), "30");
    EXPECT_EQ(player->OnPickUpCoin.Count(), 1u);
}

TEST_F(FlowGameController, TheLevelIsWonOnceEveryTrampolineIsBought)
{
    Start({.trampolines = 3});
    Tap();
    // Bought out of order with a gap in the middle, so looking only at the first or the last
    // trampoline would not pass.
    trampolines[0]->FinishPurchase();
    trampolines[2]->FinishPurchase();
    EXPECT_FALSE(controller->IsWon());
    EXPECT_TRUE(Shown(*game));
    EXPECT_EQ(StoredLevel(), 0);

    trampolines[1]->FinishPurchase();
    EXPECT_TRUE(controller->IsWon());
    EXPECT_TRUE(Shown(*win));
    EXPECT_FALSE(Shown(*game));
    // The number of the level just completed, stored as the next one.
    EXPECT_EQ(win->textLevel->GetText(), "LEVEL 1 COMPLETE");
    EXPECT_EQ(StoredLevel(), 1);
    EXPECT_FALSE(engine.Preferences().Dirty()) << "a win is written at once, not with the next batched write";
    EXPECT_TRUE(confetti->gameObject().ActiveSelf());
    EXPECT_TRUE(confetti->_common->IsPlaying());
    // Stopped where it stands.
    EXPECT_FALSE(player->IsActive());
    // A single entry shows that the tap did not go through ActivateMovement and that the win
    // called it once.
    EXPECT_EQ(player->movementSwitches, std::vector<bool>{false});

    // A late purchase event does not win the level again.
    trampolines[1]->FinishPurchase();
    // A second win would have raised the stored level to 2.
    EXPECT_EQ(StoredLevel(), 1);
    EXPECT_EQ(win->textLevel->GetText(), "LEVEL 1 COMPLETE");
    EXPECT_EQ(player->movementSwitches.size(), 1u);
}

TEST_F(FlowGameController, AnUnboughtTrampolineKeepsTheLevelGoing)
{
    Start({.trampolines = 2});
    Tap();
    // The event of one trampoline raised twice is still one trampoline.
    trampolines[0]->FinishPurchase();
    // Counting events would reach 2 here and win by mistake; what counts is the state of each
    // trampoline.
    trampolines[0]->FinishPurchase();
    EXPECT_FALSE(controller->IsWon());
    EXPECT_TRUE(player->IsActive());
}

TEST_F(FlowGameController, ADestroyedTrampolineDoesNotHoldTheLevelBack)
{
    Start({.trampolines = 2});
    Tap();
    scene().Destroy(&trampolines[1]->gameObject());
    // The frame lets the destruction take effect before the purchase triggers the win check.
    Frames(1);
    trampolines[0]->FinishPurchase();
    EXPECT_TRUE(controller->IsWon());
}

TEST_F(FlowGameController, ContinueLoadsTheNextLevelSceneAndWrapsAfterTheLast)
{
    struct Case
    {
        int storedLevel;
        const char* winText;
        int buildIndex;
    };
    // The win stores the level plus one, and the scene follows from that. Stored 0 becomes 1, and
    // 1 % 3 + 1 = 2, the scene L2. Stored 2 becomes 3, and 3 % 3 + 1 = 1, back to L1.
    for (Case c : {Case{0, "LEVEL 1 COMPLETE", 2}, Case{2, "LEVEL 3 COMPLETE", 1}})
    {
        BuildScenes();
        // Each round starts from index 0, which neither case expects, so a load that never
        // happened cannot pass.
        ASSERT_TRUE(engine.LoadSceneNow("Boot"));
        // Must come before Start, so that the level is built on this value.
        engine.Preferences().SetInt("Level", c.storedLevel);
        // Without this, index 0 would still be the trampoline of the previous round.
        trampolines.clear();
        Start({.trampolines = 1});
        Tap();
        trampolines[0]->FinishPurchase();
        EXPECT_EQ(win->textLevel->GetText(), c.winText);

        // Unlike restart, continue leaves running tweens alone.
        float value = 0;
        // Ten seconds is far longer than the one frame run below, so the tween can be gone only if
        // something killed it.
        TweenHandle running =
            engine.Tweens().To([&] { return value; }, [&](float v) { value = v; }, 1, 10).Play();
        win->ButtonContinue()->OnClick().Invoke();
        Frames(1);
        EXPECT_EQ(engine.ActiveSceneIndex(), c.buildIndex) << "stored level " << c.storedLevel;
        EXPECT_TRUE(engine.Tweens().IsActive(running));
        // Both lambdas refer to the local `value`, so the tween must end before the round does;
        // later frames would otherwise write to a variable that no longer exists.
        engine.Tweens().Kill(running);
    }
}
