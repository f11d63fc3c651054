// The real levels played headless by the autoplay bot, from a fresh store at the fixed frame time:
// the first level is won well within ten minutes with every part of the game in use, a seed
// replays exactly, and a long run over the level cycle stays bounded and clean.
#include "app/Autoplay.hpp"
#include "app/App.hpp"
#include "app/RunTotals.hpp"
#include "app/WinCounter.hpp"
#include "common/Random.hpp"
#include "economy/ICoin.hpp"
#include "flow/GameController.hpp"
#include "guidance/OnboardingArrow.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"
#include "visitors/VisitorController.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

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
    int errors = 0;
    int warnings = 0;
    std::string firstProblem;
    std::string scene;
};

// Plays from the boot scene for `seconds` of game time at `fps` frames a second, or until `stop`
// holds after a frame.
PlayRun Play(uint64_t seed, double seconds, const std::function<bool(const PlayRun&)>& stop = {},
             int fps = 60)
{
    LogCapture log;
    PlayRun run;
    Random::Global().Seed(seed);
    run.totals.Begin();
    {
        EngineOptions o;
        o.assetsDir = TP_SOURCE_ASSETS; // preferences in memory: a fresh store
        Engine engine(o);
        RegisterGameTypes(engine);
        EXPECT_TRUE(engine.LoadSceneNow(0));
        AutoplayBot bot;
        WinCounter wins;
        wins.AfterFrame(engine);
        const float Dt = 1.0f / static_cast<float>(fps);
        const long frames = static_cast<long>(seconds * fps);
        for (long i = 0; i < frames; ++i)
        {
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
    // At 30 frames a second (the physics step stays fixed) to keep the sanitizer build quick.
    const PlayRun run = Play(3, 1800, {}, 30);
    EXPECT_GE(run.levelsWon, 3) << "the bot should get round the cycle";
    // What is never removed would pile up over half an hour. Visitors: five in the queue, one on
    // each jump point and a few on their way in or out. Coins: those dropped faster than the
    // player collects them. One guide arrow at a time. The whole scene (twice over for the frame
    // of a scene load, when the next level is built beside the last) stays within that.
    EXPECT_LT(run.peakVisitors, 40u);
    EXPECT_LT(run.peakCoins, 150u);
    EXPECT_LE(run.peakArrows, 1u);
    EXPECT_LT(run.peakObjects, 1500u);
    EXPECT_EQ(run.errors, 0) << run.firstProblem;
}
