// The real levels played headless by the autoplay bot, from a fresh store at the fixed frame time:
// the first level is won well within ten minutes with every part of the game in use, a seed
// replays exactly, and a long run over the level cycle, every upgrade bought, stays bounded and
// clean with no visitor kept waiting at a trampoline.
#include "app/Autoplay.hpp"
#include "app/App.hpp"
#include "app/RunTotals.hpp"
#include "app/WinCounter.hpp"
#include "common/Random.hpp"
#include "economy/ICoin.hpp"
#include "economy/PanelUpgrade.hpp"
#include "economy/UpgradeController.hpp"
#include "flow/GameController.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "guidance/OnboardingArrow.hpp"
#include "park/TrampolineController.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"
#include "visitors/VisitorController.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>

using namespace platform;

namespace
{

struct PlayRun
{
    RunTotals totals;
    int levelsWon = 0;
    double firstWinAt = -1;
    size_t peakObjects = 0;
    size_t peakVisitors = 0;
    size_t peakCoins = 0;
    size_t peakArrows = 0;
    // The longest a visitor was called to a jump point without getting onto it (s), and where.
    double longestCalled = 0;
    std::string longestCalledAt;
    int errors = 0;
    int warnings = 0;
    std::string firstProblem;
    std::string scene;
};

// Visitors that a trampoline has called and that are not jumping yet, by identity (a later clone
// may reuse a removed one's address), with the time each was first seen so.
using CalledSince = std::map<std::pair<uint32_t, uint32_t>, double>;

void TrackCalled(Engine& engine, CalledSince& called, PlayRun& run)
{
    const double now = engine.Time().time;
    CalledSince still;
    for (const TrampolineController* t : engine.GetScene().FindObjectsOfType<TrampolineController>())
        for (const VisitorDataPtr& data : t->visitors)
        {
            const auto* v = dynamic_cast<const VisitorController*>(data->visitor.Get());
            if (!v || v->isJumping)
                continue;
            const std::pair id{v->TrackId().index, v->TrackId().generation};
            const auto it = called.find(id);
            const double since = it == called.end() ? now : it->second;
            still[id] = since;
            if (now - since > run.longestCalled)
            {
                run.longestCalled = now - since;
                const Transform* zone = t->transform().Parent();
                run.longestCalledAt = engine.ActiveSceneName() + ", " +
                                      (zone ? zone->gameObject() : t->gameObject()).Name() + ", jump point " +
                                      std::to_string(data->indexPlace) + ", at " + std::to_string(now) + " s";
            }
        }
    called = std::move(still);
}

// Buys every upgrade of the level up to its maximum through the upgrade zone, granting the coins
// for each just before, so the balance the bot plays with is left as it was.
void BuyEveryUpgrade(Engine& engine)
{
    UpgradeController* upgrade = engine.GetScene().FindObjectOfType<UpgradeController>();
    // Not before its start hook, which shows the first prices.
    if (!upgrade || !upgrade->IsStarted() || !upgrade->panelUpgrade || !upgrade->playerPrefs)
        return;
    PanelUpgrade& panel = *upgrade->panelUpgrade;
    const std::pair<PanelUpgrade::ItemUpgrade*, void (UpgradeController::*)()> items[] = {
        {&panel.WorkerSpeed(), &UpgradeController::BuyWorkerSpeed},
        {&panel.Workers(), &UpgradeController::BuyWorker},
        {&panel.TrampolineCapacity(), &UpgradeController::BuyTrampolineCapacity},
    };
    for (const auto& [item, buy] : items)
        while (!item->IsMax())
        {
            upgrade->playerPrefs->AddCountCoin(item->Price());
            (upgrade->*buy)();
        }
}

// Plays from the boot scene for `seconds` of game time at `fps` frames a second, or until `stop`
// holds after a frame; `intervene`, if given, acts on the game before every 30th frame.
PlayRun Play(uint64_t seed, double seconds, const std::function<bool(const PlayRun&)>& stop = {},
             int fps = 60, const std::function<void(Engine&)>& intervene = {})
{
    LogCapture log;
    PlayRun run;
    Random::Global().Seed(seed);
    {
        EngineOptions o;
        o.assetsDir = TP_SOURCE_ASSETS; // preferences in memory: a fresh store
        Engine engine(o);
        RegisterGameTypes(engine);
        EXPECT_TRUE(engine.LoadSceneNow(0));
        AutoplayBot bot;
        WinCounter wins;
        wins.AfterFrame(engine);
        CalledSince called;
        const float Dt = 1.0f / static_cast<float>(fps);
        const long frames = static_cast<long>(seconds * fps);
        for (long i = 0; i < frames; ++i)
        {
            if (intervene && i % 30 == 0)
                intervene(engine);
            bot.BeforeFrame(engine, Dt);
            engine.Frame(Dt);
            wins.AfterFrame(engine);
            if (wins.Won() > run.levelsWon)
            {
                run.levelsWon = wins.Won();
                if (run.firstWinAt < 0)
                    run.firstWinAt = engine.Time().time;
            }
            run.peakObjects = std::max(run.peakObjects, engine.GetScene().ObjectCount());
            if (i % 30 == 0)
            {
                const Scene& scene = engine.GetScene();
                TrackCalled(engine, called, run);
                run.peakVisitors =
                    std::max(run.peakVisitors, scene.FindObjectsOfType<VisitorController>().size());
                run.peakCoins = std::max(run.peakCoins, scene.FindObjectsOfType<ICoin>().size());
                run.peakArrows = std::max(run.peakArrows, scene.FindObjectsOfType<OnboardingArrow>().size());
            }
            if (stop && stop(run))
                break;
        }
        run.totals.End(engine);
        run.scene = engine.ActiveSceneName();
    }
    for (const LogEntry& e : log.Entries())
    {
        run.errors += e.level == LogLevel::Error;
        run.warnings += e.level == LogLevel::Warning;
        if (e.level != LogLevel::Info && run.firstProblem.empty())
            run.firstProblem = e.text;
    }
    return run;
}
} // namespace

TEST(Autoplay, WinsTheFirstLevelWithinTenMinutesUsingEveryPartOfThePark)
{
    const PlayRun run = Play(1, 600, [](const PlayRun& r) { return r.levelsWon > 0; });
    ASSERT_EQ(run.levelsWon, 1) << "not won in 10 minutes of game time";
    EXPECT_GT(run.firstWinAt, 120) << "a level should take a player some minutes";
    EXPECT_GT(run.totals.visitorsServed, 0);
    EXPECT_GT(run.totals.coinsCollected, 0);
    EXPECT_GE(run.totals.workersHired, 1);
    EXPECT_GE(run.totals.boughtWorkerSpeed, 1);
    EXPECT_GE(run.totals.boughtWorkers, 1);
    EXPECT_GE(run.totals.boughtTrampolineCapacity, 1);
    EXPECT_EQ(run.errors + run.warnings, 0) << run.firstProblem;
}

TEST(Autoplay, TheSameSeedPlaysTheSameGame)
{
    const PlayRun a = Play(7, 240);
    const PlayRun b = Play(7, 240);
    EXPECT_GT(a.totals.jumps, 0);
    EXPECT_EQ(a.totals.visitorsSpawned, b.totals.visitorsSpawned);
    EXPECT_EQ(a.totals.visitorsServed, b.totals.visitorsServed);
    EXPECT_EQ(a.totals.jumps, b.totals.jumps);
    EXPECT_EQ(a.totals.coinsDropped, b.totals.coinsDropped);
    EXPECT_EQ(a.totals.coinsCollected, b.totals.coinsCollected);
    EXPECT_EQ(a.totals.workersHired, b.totals.workersHired);
    EXPECT_EQ(a.totals.objects, b.totals.objects);
    EXPECT_EQ(a.scene, b.scene);
}

TEST(Autoplay, HalfAnHourOverTheLevelCycleStaysBoundedAndClean)
{
    // At 30 frames a second (the physics step stays fixed) to keep the sanitizer build quick. Every
    // upgrade is bought in the first second of each level, before any trampoline, which gives each
    // trampoline all three jump points and the most workers to fill them: visitors are called in
    // twos and threes.
    const PlayRun run = Play(3, 1800, {}, 30, BuyEveryUpgrade);
    EXPECT_GE(run.levelsWon, 3) << "the bot should get round the cycle";
    // What is never removed would pile up over half an hour. Visitors: five in the queue, one on
    // each jump point and a few on their way in or out. Coins: those dropped faster than the
    // player collects them. One guide arrow at a time. The whole scene (twice over for the frame
    // of a scene load, when the next level is built beside the last) stays within that.
    EXPECT_LT(run.peakVisitors, 40u);
    EXPECT_LT(run.peakCoins, 150u);
    EXPECT_LE(run.peakArrows, 1u);
    EXPECT_LT(run.peakObjects, 1500u);
    // From the far end of the park a called visitor walks for some seconds; held a minute, its
    // jump point, and with it the trampoline, would earn nothing for the rest of the level.
    EXPECT_LT(run.longestCalled, 60) << run.longestCalledAt;
    EXPECT_EQ(run.errors, 0) << run.firstProblem;
}
