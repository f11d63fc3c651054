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
#include "../platform/render/DrawnFrames.hpp"
#include "LevelFixture.hpp"

#include "economy/UpgradeController.hpp"
#include "park/CoinFlights.hpp"
#include "park/TrampolineLook.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/ui/RectTransform.hpp"

#if TP_COUNTS_ALLOCATIONS
#include "AllocationCounter.hpp"
#endif

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    bool upgradePanelOpened = false;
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
        upgradePanelOpened =
            upgradePanelOpened || scene().FindObjectOfType<UpgradeController>()->IsActivate();
        if (trampolineFull.at && input.EventsDone())
            break;
    }
    EXPECT_FALSE(upgradePanelOpened) << "the upgrade zone lies on the tutorial's way";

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

TEST_F(LevelPlay, TheUpgradeZoneLiesOffTheWayToTheFirstTrampolineAndThePumpInEveryLevel)
{
    for (const char* level : {"Level1", "Level2", "Level3"})
    {
        SCOPED_TRACE(level);
        engine.Preferences().SetInt("CountCoin", 100);
        ASSERT_TRUE(engine.LoadSceneNow(level));
        Frames(2);
        UpgradeController& upgrade = *scene().FindObjectOfType<UpgradeController>();
        bool opened = false;
        auto watch = [&] { opened = opened || upgrade.IsActivate(); };
        engine.Input().Push(InputEvent::Click("ButtonTapToStart"));
        ASSERT_TRUE(RunUntil([&] { return Player().IsActive(); }, 1));
        // Straight to the first zone, to the pump and, full of air and as wide as it gets, onto
        // the trampoline: the first minute of every level.
        auto steer = [&](Vec3 to, float radius)
        {
            return SteerTo(to, radius, 20,
                           [&]
                           {
                               watch();
                               Vec3 d = to - Player().transform().Position();
                               return Vec2(d.x, d.z).Length() <= radius;
                           });
        };
        ASSERT_TRUE(steer(ZoneSpot(1), 0.3f));
        ASSERT_TRUE(RunUntil([&] { return watch(), Trampoline(1).IsActive(); }, Zone(1).duration + 2));
        ASSERT_TRUE(steer(Named("Pump").Find("PumpZone")->Position(), 0.3f));
        ASSERT_TRUE(RunUntil([&] { return watch(), PlayerAir().GetTotalPrecent() == 1.0f; }, 10));
        ASSERT_TRUE(steer(Trampoline(1).transform().Position(), 0.5f));
        ASSERT_TRUE(RunUntil([&] { return watch(), TrampolineAir(1).GetPrecent() == 1.0f; }, 10));
        EXPECT_FALSE(opened);
        // It is still there to be stood on.
        EXPECT_TRUE(SteerTo(upgrade.transform().Position(), 0.3f, 30, [&] { return upgrade.IsActivate(); }));
    }
}

TEST_F(LevelPlay, GateSignsHangOnTheirGateBarsInEveryLevel)
{
    for (const char* level : {"Level1", "Level2", "Level3"})
    {
        ASSERT_TRUE(engine.LoadSceneNow(level));
        Frames(2);
        for (const char* gate : {"EntranceGate", "ExitGate"})
        {
            const Vec3 bar = Named(std::string(gate) + "Bar").Position();
            const Vec3 sign = Named(std::string(gate) + "Sign").Position();
            EXPECT_NEAR(sign.y, bar.y, 0.05f) << level << " " << gate;
            EXPECT_NEAR(sign.x, bar.x, 0.05f) << level << " " << gate;
        }
    }
}

TEST_F(LevelPlay, TheStartOfLevel1ShowsTheFirstPriceAndThePumpOnAPhoneScreen)
{
    for (const auto& [width, height] : {std::pair{1080, 1920}, std::pair{360, 640}})
    {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        engine.Input().SetScreenSize(width, height);
        testing_support::DrawnFrames drawn(engine); // the price turns to the camera only when drawn
        ASSERT_TRUE(engine.LoadSceneNow("Level1"));
        Frames(30);
        const Camera& camera = *Camera::Main(engine);
        // Below the coin bar along the top, and clear of the other edges.
        const Rect free(width * 0.02f, height * 0.02f, width * 0.96f, height * 0.88f);
        auto onScreen = [&](Vec3 world, const std::string& what)
        {
            const Vec3 s = camera.WorldToScreenPoint(world);
            EXPECT_TRUE(s.z > 0 && free.Contains(Vec2(s.x, s.y)))
                << what << " at " << world.x << ", " << world.y << ", " << world.z << " is drawn at " << s.x
                << ", " << s.y;
        };
        for (const Vec3& corner : Zone(1).canvas->GetComponent<RectTransform>()->WorldCorners())
            onScreen(corner, "a corner of the first price");
        // The pump's outline: the rim of its base, its tank and its handle, and its zone.
        const Vec3 pump = Named("Pump").Position();
        for (float side : {-1.0f, 1.0f})
            for (const Vec3& p : {Vec3(0.7f, 0.3f, 0), Vec3(0.5f, 0.3f, 0.5f), Vec3(0.5f, 0.3f, -0.5f),
                                  Vec3(0.48f, 1.85f, 0), Vec3(0.5f, 2.54f, 0)})
                onScreen(pump + Vec3(side * p.x, p.y, p.z), "the pump");
        const Vec3 pumpZone = Named("Pump").Find("PumpZone")->Position();
        for (float x : {-0.8f, 0.8f})
            onScreen(pumpZone + Vec3(x, 0, 0), "the pump's zone");
    }
}

TEST_F(LevelPlay, PayingShowsEachCoinFlyingFromThePlayerToThePriceOnCoinsMadeOnce)
{
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frames(2);
    CoinFlights& flights = *Named("TrampolineZone1").gameObject().GetComponent<CoinFlights>();
    ASSERT_GT(flights.PoolSize(), 0);
    engine.Input().Push(InputEvent::Click("ButtonTapToStart"));
    ASSERT_TRUE(RunUntil([&] { return Player().IsActive(); }, 1));
    ASSERT_TRUE(SteerTo(ZoneSpot(1), 0.3f, 20));

    // Every coin seen in the air lies between where the player stands to pay and the price,
    // above the floor.
    const Vec3 label = Zone(1).canvas->transform().Position();
    Bounds way = Zone(1).GetComponent<Collider>()->Bounds();
    way.Encapsulate(label);
    int mostInFlight = 0;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            mostInFlight = std::max(mostInFlight, flights.InFlight());
            std::vector<MeshRenderer*> coins;
            flights.gameObject().GetComponentsInChildren(coins);
            for (const MeshRenderer* coin : coins)
                if (coin->Visible() && coin->Mesh() == "coin")
                {
                    const Vec3 p = coin->transform().Position();
                    EXPECT_GT(p.y, 0.5f);
                    EXPECT_TRUE(way.Contains(Vec3(p.x, way.Center().y, p.z))) << p.x << ", " << p.z;
                }
            return Zone(1).price == 0;
        },
        Zone(1).duration + 2));
    EXPECT_GE(mostInFlight, 1);
    EXPECT_LE(mostInFlight, flights.PoolSize());
    EXPECT_TRUE(RunUntil([&] { return flights.InFlight() == 0; }, flights.duration + 0.1))
        << "the last one lands";
    // Visitors come and go meanwhile; the coins are no part of that.
    EXPECT_EQ(flights.PoolSize(), 8);

#if TP_COUNTS_ALLOCATIONS
    // A payment in full flow: more coins than the pool holds, all the time in the air.
    const uint64_t before = bench::Allocations();
    for (int i = 0; i < 200; ++i)
    {
        flights.Launch(Vec3(0, 1, 0), label);
        flights.Advance(Dt);
    }
    EXPECT_EQ(bench::Allocations() - before, 0u);
    EXPECT_EQ(flights.InFlight(), flights.PoolSize());
#endif
}

TEST_F(LevelPlay, APriceHangsAboveTheHeadOfAnInflatedPlayerAnywhereOnItsZone)
{
    // The tallest the player gets: full of air, 2 m. Its head must stay under the price's lowest
    // corner on screen wherever on the zone it stands, the back edge (nearest the label) included.
    constexpr float Head = 2.0f;
    for (const char* level : {"Level1", "Level2", "Level3"})
    {
        ASSERT_TRUE(engine.LoadSceneNow(level));
        Frames(2);
        const int zones = static_cast<int>(scene().FindObjectsOfType<TrampolineBuy>().size());
        for (int i = 1; i <= zones; ++i)
        {
            SCOPED_TRACE(std::string(level) + " zone " + std::to_string(i));
            const Bounds pad = Zone(i).GetComponent<Collider>()->Bounds();
            Player().transform().SetPosition(Vec3(pad.Center().x, 0, pad.max.z));
            Frames(90); // the follow camera settles
            const Camera& camera = *Camera::Main(engine);
            float labelBottom = 1e9f;
            for (const Vec3& corner : Zone(i).canvas->GetComponent<RectTransform>()->WorldCorners())
                labelBottom = std::min(labelBottom, camera.WorldToScreenPoint(corner).y);
            for (float x : {pad.min.x, pad.Center().x, pad.max.x})
                for (float z : {pad.min.z, pad.max.z})
                    EXPECT_LT(camera.WorldToScreenPoint(Vec3(x, Head, z)).y, labelBottom)
                        << "a head at " << x << ", " << z;
        }
    }
}

TEST_F(LevelPlay, ATrampolinesLookFollowsItsAirWithoutAllocating)
{
#if !TP_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted in this build";
#else
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Zone(1).RestorePrice(0);
    Frames(2);
    TrampolineLook& look = *Trampoline(1).GetComponent<TrampolineLook>();
    TrampolineInflate& air = TrampolineAir(1);
    // From empty to full and bouncing, as the fill tweens and the bounce drive it every frame:
    // once over to let the gauge's canvas lay itself out, then counted.
    auto fill = [&]
    {
        for (int i = 0; i <= 120; ++i)
        {
            const float f = std::min(1.0f, float(i) / 100);
            air.currentCapacity = air.capacity * f;
            look.skinnedMeshRenderer->SetBlendShapeWeight(air.indexBlendShape, 100 - 100 * f);
            look.onLateFrame();
        }
    };
    fill();
    const uint64_t before = bench::Allocations();
    fill();
    EXPECT_EQ(bench::Allocations() - before, 0u);
    EXPECT_FALSE(look.gauge->ActiveSelf());
#endif
}
