// The real levels, played headless through the input path.
//
// Level1's first minute comes from an input script (tests/data/Level1Tutorial.json): tap to
// start, walk into the first purchase zone and stand there until it is paid, fill up at the pump,
// empty into the new trampoline, and once more, until the trampoline is full and open for
// jumping. The script is timed for the level as designed: each release of the stick falls inside
// the time the player is held still after walking into a zone (the half-second approach and the
// start of the pumping animation), so it stands a shift of about 0.2 s either way. A failure names
// the step that did not happen.
//
// Buying every trampoline of a level visits its zones wherever the level puts them, so those runs
// steer with the fixture's closed-loop driver instead.
#include "LevelFixture.hpp"

#include <optional>

using namespace level_test;

namespace
{
const std::string ScriptPath = std::string(TP_SOURCE_ASSETS) + "/../tests/data/Level1Tutorial.json";

// When something first held, in seconds of game time.
struct Milestone
{
    std::optional<double> at;

    void Check(bool holds, double now)
    {
        if (holds && !at)
            at = now;
    }
    double operator*() const { return *at; }
};
} // namespace

class LevelPlay : public LevelTest
{
};

TEST_F(LevelPlay, Level1TutorialScriptBuysTheFirstTrampolineAndFillsItFromThePump)
{
    InputScript script;
    std::string error;
    ASSERT_TRUE(ReadInputScript(ScriptPath, script, error)) << error;
    InputScriptPlayer input(std::move(script));
    input.Start(engine);
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));

    Milestone started, firstCoin, paid, bought, atPump, playerFull, firstVisit, trampolineFull;
    float fillFromOnePlayer = 0;
    int coinsAfterPurchase = -1;
    while (!input.EventsDone() || Now() < 32)
    {
        engine.Frame(input.BeforeFrame(engine, Dt));
        const double now = Now();
        TrampolineBuy& zone = Zone(1);
        TrampolineInflate& air = TrampolineAir(1);
        started.Check(Player().IsActive() && Shown(*UI().PanelGame()), now);
        firstCoin.Check(zone.price < zone.totalPrice, now);
        if (!paid.at && zone.price == 0)
            coinsAfterPurchase = Game().GetCountCoin();
        paid.Check(zone.price == 0, now);
        bought.Check(Trampoline(1).IsActive() && air.IsActive, now);
        atPump.Check(Player().stateAction == BaseCharacterController::StateAction::pump, now);
        playerFull.Check(PlayerAir().GetTotalPrecent() == 1.0f, now);
        // The first visit ends when the player walks off the trampoline empty.
        if (!firstVisit.at && air.currentCapacity > 0 && PlayerAir().GetTotalPrecent() == 0.0f &&
            Player().stateAction == BaseCharacterController::StateAction::none)
            fillFromOnePlayer = air.GetPrecent();
        firstVisit.Check(fillFromOnePlayer > 0, now);
        trampolineFull.Check(
            air.GetPrecent() == 1.0f && Trampoline(1).currentCountJump == Trampoline(1).countJump, now);
        if (trampolineFull.at && input.EventsDone())
            break;
    }

    ASSERT_TRUE(started.at) << "the tap did not start the game";
    ASSERT_TRUE(firstCoin.at) << "the player never paid a coin in the first zone";
    ASSERT_TRUE(paid.at) << "the first trampoline was not paid off; price left " << Zone(1).price;
    ASSERT_TRUE(bought.at) << "the purchase animation did not open the trampoline";
    ASSERT_TRUE(atPump.at) << "the player never stepped onto the pump";
    ASSERT_TRUE(playerFull.at) << "the pump did not fill the player; fill " << PlayerAir().GetTotalPrecent();
    ASSERT_TRUE(firstVisit.at) << "the player never emptied into the trampoline; it holds "
                               << TrampolineAir(1).currentCapacity;
    ASSERT_TRUE(trampolineFull.at) << "the trampoline was not filled and opened; fill "
                                   << TrampolineAir(1).GetPrecent() << ", jumps "
                                   << Trampoline(1).currentCountJump;

    // The first trampoline fits the starting balance and takes about 5 seconds of standing.
    EXPECT_EQ(Zone(1).totalPrice, 20);
    EXPECT_EQ(coinsAfterPurchase, 25 - 20);
    EXPECT_NEAR(*paid - *firstCoin, 5.0 * 19 / 20, 0.1);
    // Paid off, the zone's label and markers go and the trampoline pops up half a second later.
    EXPECT_FALSE(Zone(1).canvas->Enabled());
    EXPECT_FALSE(Zone(1).corners->ActiveSelf());
    EXPECT_NEAR(*bought - *paid, 0.5, 0.05);
    EXPECT_EQ(Trampoline(1).transform().LocalScale(), Trampoline(1).defaultScale);

    // A full pump visit takes a few seconds, from stepping on to full.
    EXPECT_GT(*playerFull - *atPump, 2.0);
    EXPECT_LT(*playerFull - *atPump, 6.0);
    // One full player fills the trampoline to the brim: a trip to the pump per filling.
    EXPECT_NEAR(fillFromOnePlayer, 1.0f, 0.05f);
    EXPECT_LE(*trampolineFull, *firstVisit + 0.5);
    EXPECT_EQ(TrampolineAir(1).currentCapacity, TrampolineAir(1).capacity);
    EXPECT_EQ(Trampoline(2).IsActive(), false);
    EXPECT_FALSE(Game().IsWon());

    EXPECT_EQ(Problems(), "");
}

TEST_F(LevelPlay, Level1IsWonByBuyingEveryTrampolineAndContinueOpensLevel2)
{
    engine.Preferences().SetInt("CountCoin", 1000);
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frames(30);
    ASSERT_EQ(Game().trampolines.size(), 3u);
    const int spent = BuyEveryTrampoline();
    ASSERT_TRUE(RunUntil([&] { return Game().IsWon(); }, 1));

    PanelWin& win = *UI().PanelWin();
    EXPECT_TRUE(Shown(win));
    EXPECT_FALSE(Shown(*UI().PanelGame()));
    EXPECT_EQ(win.textLevel->GetText(), "LEVEL 1 COMPLETE");
    EXPECT_EQ(engine.Preferences().GetInt("Level", -1), 1);
    EXPECT_EQ(engine.Preferences().GetInt("CountCoin", -1), 1000 - spent);
    EXPECT_FALSE(Player().IsActive());
    EXPECT_TRUE(Named("MainCamera").Find("Confetti")->gameObject().ActiveSelf());

    // The stick no longer moves the stopped player under the win panel.
    const Vec3 stopped = Player().transform().Position();
    Stick(Vec2(1, 0));
    Frames(30);
    Stick(Vec2());
    EXPECT_LT((Player().transform().Position() - stopped).Length(), 0.01f);

    engine.Input().Push(InputEvent::Click("ButtonContinue"));
    ASSERT_TRUE(RunUntil([&] { return engine.ActiveSceneName() == "Level2"; }, 1));
    Frame();
    EXPECT_EQ(UI().PanelStartGame()->textLevel->GetText(), "Level 2");
    EXPECT_EQ(Game().GetCountCoin(), 1000 - spent);
    EXPECT_EQ(Game().trampolines.size(), 4u);

    EXPECT_EQ(Problems(), "");
}

// Every zone of the later levels can be walked to and paid, and the last level's continue goes
// round to the first level's scene while the level number keeps counting.
TEST_F(LevelPlay, LaterLevelsAreWonTheSameWayAndContinueGoesRoundTheCycle)
{
    struct Case
    {
        const char* scene;
        int level; // the stored level index
        size_t trampolines;
        const char* next;
    };
    for (const Case& c : {Case{"Level2", 1, 4, "Level3"}, Case{"Level3", 2, 5, "Level1"}})
    {
        const int level = c.level;
        engine.Preferences().SetInt("Level", level);
        engine.Preferences().SetInt("CountCoin", 5000);
        ASSERT_TRUE(engine.LoadSceneNow(c.scene));
        Frames(30);
        EXPECT_EQ(Game().trampolines.size(), c.trampolines);
        BuyEveryTrampoline();
        ASSERT_TRUE(RunUntil([&] { return Game().IsWon(); }, 1)) << c.scene;
        EXPECT_EQ(UI().PanelWin()->textLevel->GetText(), "LEVEL " + std::to_string(level + 1) + " COMPLETE");
        engine.Input().Push(InputEvent::Click("ButtonContinue"));
        ASSERT_TRUE(RunUntil([&] { return engine.ActiveSceneName() == c.next; }, 1)) << c.scene;
        Frame();
        EXPECT_EQ(UI().PanelStartGame()->textLevel->GetText(), "Level " + std::to_string(level + 2));
    }
    EXPECT_EQ(Problems(), "");
}
