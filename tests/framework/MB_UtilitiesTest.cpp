/*
 * Exercises the static operations that run coroutines on a shared host object: starting and
 * stopping by id, waiting for a condition and delaying a call. The first use creates the host in
 * the current engine, and each start with an id takes a place in a table that only a stop gives
 * back. The tests count frames, runs and log lines to see which routines are alive, and cover a
 * full table, a disabled host, no engine at all and a second engine. The condition routines share
 * one budget kept by the host, so earlier calls in a test affect later ones.
 */
#include "../platform/EngineFixture.hpp"

#include "framework/MB_Utilities.hpp"

#include <optional>

using namespace platform;
using Wren_Framework::MB_Utilities;

namespace
{
// Counts the frames it lives through.
Routine CountFrames(int* frames)
{
    // The first count is made within the start call, before any wait, so after n further frames
    // the total is n + 1. The pointer must stay good for as long as the routine runs.
    while (true)
    {
        ++*frames;
        co_await NextFrame();
    }
}

// The flag tells a routine that was started from one that was dropped without running.
Routine EndAtOnce(bool* ran)
{
    *ran = true;
    // This keyword is what makes the function a coroutine; without it there would be no Routine to
    // return.
    co_return;
}

class FrameworkHost : public testing_support::EngineTest
{
protected:
    int StartCounting(int* frames)
    {
        // -2 is neither an id nor the failure value -1, so a start that never wrote the id would
        // show up.
        int id = -2;
        MB_Utilities::StartHostCoroutine(CountFrames(frames), id);
        return id;
    }
    static int Started(int id) { return Log::CountOf("Started coroutine with id " + std::to_string(id)); }
    static int Stopped(int id) { return Log::CountOf("Stopped coroutine with id " + std::to_string(id)); }
};
} // namespace

TEST_F(FrameworkHost, IdsTakeTheLowestFreeOneAndStopFreesIt)
{
    int a = 0, b = 0, c = 0;
    EXPECT_EQ(StartCounting(&a), 0);
    EXPECT_EQ(StartCounting(&b), 1);
    EXPECT_EQ(StartCounting(&c), 2);
    EXPECT_EQ(Started(0) + Started(1) + Started(2), 3);

    MB_Utilities::StopHostCoroutine(1);
    EXPECT_EQ(Stopped(1), 1);
    Frames(2);
    EXPECT_EQ(b, 1) << "the stopped routine ran on";
    // One count at the start and two from the frames; b has only its first.
    EXPECT_EQ(a, 3);

    int d = 0;
    // The gap at 1 is filled before 3 is given out.
    EXPECT_EQ(StartCounting(&d), 1);
    EXPECT_EQ(Started(1), 2);
}

TEST_F(FrameworkHost, StoppingAnIdNotTakenDoesNothingAndLogsNothing)
{
    int a = 0;
    StartCounting(&a);
    MB_Utilities::StopHostCoroutine(0);
    // Taken after the first, real stop, so that its log line is not held against the calls that
    // follow.
    const size_t lines = log.Entries().size();
    MB_Utilities::StopHostCoroutine(0);  // already stopped
    MB_Utilities::StopHostCoroutine(5);  // never given
    MB_Utilities::StopHostCoroutine(-1); // the failure value
    EXPECT_EQ(log.Entries().size(), lines);
    EXPECT_EQ(Stopped(0), 1);
}

TEST_F(FrameworkHost, AnIdStaysTakenAfterItsRoutineEndedByItself)
{
    bool ran = false;
    int id = -2;
    MB_Utilities::StartHostCoroutine(EndAtOnce(&ran), id);
    // The routine runs to its end inside the start call, yet the next start below still gets 1 and
    // not 0. An id has to be stopped even when its routine is long finished, or the table fills
    // up.
    EXPECT_TRUE(ran);
    EXPECT_EQ(id, 0);
    int frames = 0;
    EXPECT_EQ(StartCounting(&frames), 1);
    MB_Utilities::StopHostCoroutine(0);
    EXPECT_EQ(Stopped(0), 1);
}

TEST_F(FrameworkHost, WithAllThousandIdsTakenAStartGivesMinusOneAndDoesNotRun)
{
    // Sized once up front, because the running routines keep pointers to the elements and a
    // growing vector would move them.
    std::vector<int> frames(MB_Utilities::MAX_ROUTINE_COUNT);
    for (int i = 0; i < MB_Utilities::MAX_ROUTINE_COUNT; ++i)
        ASSERT_EQ(StartCounting(&frames[i]), i);
    const size_t lines = log.Entries().size();

    bool ran = false;
    int id = 7;
    MB_Utilities::StartHostCoroutine(EndAtOnce(&ran), id);
    EXPECT_EQ(id, -1);
    EXPECT_FALSE(ran);
    EXPECT_EQ(log.Entries().size(), lines) << "an exhausted table logs nothing";

    // Freeing one id in the middle leaves exactly one place, so the next start has to find 500.
    MB_Utilities::StopHostCoroutine(500);
    MB_Utilities::StartHostCoroutine(EndAtOnce(&ran), id);
    EXPECT_EQ(id, 500);
    EXPECT_TRUE(ran);
}

TEST_F(FrameworkHost, ConditionAlwaysTrueRunsItsAction74TimesThenLogsEmergency)
{
    int runs = 0;
    MB_Utilities::ExecuteWhen([] { return true; }, [&runs] { ++runs; });
    EXPECT_EQ(runs, 1) << "the first check is made at once";
    Frames(10);
    EXPECT_EQ(runs, 11) << "one run per frame: each re-arming waits for the end of the frame";
    // Together with the 11 runs so far this would make 111, but the budget ends the routine at 74.
    Frames(100);
    EXPECT_EQ(runs, 74);
    ASSERT_EQ(log.CountOf("Emergency"), 1);
    for (const LogEntry& e : log.Entries())
    {
        if (e.text == "Emergency")
        {
            EXPECT_EQ(e.level, LogLevel::Error);
        }
    }
    EXPECT_EQ(MB_Utilities::Instance()->emergency, MB_Utilities::EMERGENCY_ITERATION_COUNT);
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

TEST_F(FrameworkHost, EveryConditionRoutineOfTheHostDrawsOnTheSameBudget)
{
    int runs = 0;
    MB_Utilities::ExecuteWhen([] { return true; }, [&runs] { ++runs; });
    MB_Utilities::ExecuteWhen([] { return true; }, [&runs] { ++runs; });
    Frames(100);
    // The two routines reach 74 runs between them, not 74 each.
    EXPECT_EQ(runs, 74);
    bool lateRun = false;
    // The budget is not refilled for a new call, so this one gives up at its first check. It adds
    // the third "Emergency", after one from each of the two before.
    MB_Utilities::ExecuteWhen([] { return true; }, [&lateRun] { lateRun = true; });
    EXPECT_FALSE(lateRun);
    EXPECT_EQ(log.CountOf("Emergency"), 3);
}

TEST_F(FrameworkHost, ConditionIsCheckedEachFrameAndTheHandleStopsTheChain)
{
    bool ready = false;
    int checks = 0, runs = 0;
    RoutineHandle h = MB_Utilities::ExecuteWhen(
        [&]
        {
            ++checks;
            return ready;
        },
        [&runs] { ++runs; });
    Frames(3);
    // One check at the call and one in each of the three frames.
    EXPECT_EQ(checks, 4);
    EXPECT_EQ(runs, 0);
    ready = true;
    Frames(1);
    // The frame's regular check gives the first run, then the routine waits for the end of that
    // same frame and checks again, giving the second. From then on it wakes at each frame's end,
    // hence one run a frame.
    EXPECT_EQ(runs, 2) << "re-armed at the end of the frame, the routine checks at once";
    Frames(1);
    EXPECT_EQ(runs, 3);
    MB_Utilities::StopHostCoroutine(h);
    Frames(3);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

TEST_F(FrameworkHost, ExecuteCallsItsActionOnceAfterTheDelay)
{
    std::vector<double> at;
    MB_Utilities::Execute(0.5f, [&] { at.push_back(engine.Time().time); });
    Frames(5, 0.25f);
    // With steps of 0.25 the second frame lands on 0.5. The three frames after it show that the
    // action is not repeated.
    EXPECT_EQ(at, std::vector<double>{0.5});
}

TEST_F(FrameworkHost, TheFirstUseCreatesAHostNamedAfterItThatSurvivesASceneUnload)
{
    Make("Level object");
    EXPECT_EQ(scene().Find("MB_Utilities"), nullptr);
    int frames = 0;
    StartCounting(&frames);
    GameObject* host = scene().Find("MB_Utilities");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetComponent<MB_Utilities>(), MB_Utilities::Instance());
    EXPECT_TRUE(host->IsPersistent());

    scene().UnloadNonPersistent();
    EXPECT_EQ(scene().Find("Level object"), nullptr);
    EXPECT_EQ(scene().Find("MB_Utilities"), host);
    Frames(2);
    // One count at the start and two from the frames after the unload.
    EXPECT_EQ(frames, 3) << "routines on the host go on across the load";
    EXPECT_EQ(scene().ObjectCount(), 1u);
}

// With no host, each operation does nothing, the routine is dropped unrun, and ids are -1.
TEST_F(FrameworkHost, WithTheHostDisabledEveryOperationDoesNothing)
{
    int frames = 0;
    // An id is taken before the host is disabled, so the later stop of 0 has a real entry that it
    // must leave alone.
    ASSERT_EQ(StartCounting(&frames), 0);
    MB_Utilities::Instance()->SetEnabled(false);
    // A disabled host is not handed out, and no replacement is created either; the operations
    // below all depend on this.
    ASSERT_EQ(MB_Utilities::Instance(), nullptr);
    const size_t lines = log.Entries().size();

    bool ran = false;
    EXPECT_FALSE(MB_Utilities::StartHostCoroutine(EndAtOnce(&ran)));
    int id = 3;
    MB_Utilities::StartHostCoroutine(EndAtOnce(&ran), id);
    EXPECT_EQ(id, -1);
    int checks = 0;
    EXPECT_FALSE(MB_Utilities::ExecuteWhen(
        [&]
        {
            ++checks;
            return true;
        },
        [] {}));
    EXPECT_FALSE(MB_Utilities::Execute(0, [&ran] { ran = true; }));
    MB_Utilities::StopHostCoroutine(0);
    Frames(3);
    EXPECT_FALSE(ran);
    EXPECT_EQ(checks, 0);
    // Even the stop of id 0 wrote no line.
    EXPECT_EQ(log.Entries().size(), lines);
    EXPECT_EQ(scene().ObjectCount(), 1u) << "no second host is made";
}

TEST(FrameworkHostWithoutEngine, EveryOperationDoesNothing)
{
    // An engine left over from another test would supply a host and make the checks below
    // meaningless.
    ASSERT_EQ(Engine::Current(), nullptr);
    LogCapture log;
    bool ran = false;
    EXPECT_EQ(MB_Utilities::Instance(), nullptr);
    EXPECT_FALSE(MB_Utilities::StartHostCoroutine(EndAtOnce(&ran)));
    int id = 0;
    MB_Utilities::StartHostCoroutine(EndAtOnce(&ran), id);
    EXPECT_EQ(id, -1);
    MB_Utilities::StopHostCoroutine(0);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.Entries().empty());
}

// The host, its ids and its "destroyed" flag belong to one engine; the next starts afresh.
TEST(FrameworkHostAcrossEngines, ANewEngineGetsANewHostAndIdsFromZero)
{
    LogCapture log;
    int frames = 0;
    {
        Engine first;
        int id = -2;
        MB_Utilities::StartHostCoroutine(CountFrames(&frames), id);
        MB_Utilities::StartHostCoroutine(CountFrames(&frames), id);
        EXPECT_EQ(id, 1);
    } // the shutdown disables the host
    // No engine is current here, so asking for the host must not return the one that was just
    // destroyed.
    EXPECT_EQ(MB_Utilities::Instance(), nullptr);

    Engine second;
    ASSERT_NE(MB_Utilities::Instance(), nullptr);
    EXPECT_EQ(&MB_Utilities::Instance()->GetEngine(), &second);
    int id = -2;
    MB_Utilities::StartHostCoroutine(CountFrames(&frames), id);
    EXPECT_EQ(id, 0);
    // Only id 0 is taken in the second engine, so stopping 1 finds nothing and logs nothing.
    MB_Utilities::StopHostCoroutine(1); // the first engine's id means nothing here
    EXPECT_EQ(log.CountOf("Stopped coroutine with id 1"), 0);
}
