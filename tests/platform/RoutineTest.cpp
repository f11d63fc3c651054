/*
 * Checks when coroutine routines run, resume and end inside the engine's frame. A marker component
 * writes "physics", "frame" and "late" into the same trace as the routines, so a test reads off
 * the exact place where a routine resumed. Routines are started on a host component, run at once
 * up to their first wait and are then driven by stepping frames. Endings are covered too: stopping
 * by handle, stopping from inside a routine, and destroying the host, with guard objects showing
 * that the coroutine's locals are destroyed.
 */
#include "EngineFixture.hpp"

using namespace platform;
using testing_support::Trace;

namespace
{
// Routines here are free functions without access to the fixture, so they write through this
// pointer. The fixture's constructor sets it to its own trace before each test.
std::vector<std::string>* gTrace = nullptr;
void Say(const std::string& s)
{
    gTrace->push_back(s);
}

// Marks where in the frame a routine resumes.
struct Marker : Component
{
    void onPhysicsStep() override { Say("physics"); }
    void onFrame() override { Say("frame"); }
    void onLateFrame() override { Say("late"); }
};

// Adds nothing to Component; it is there to own the routines a test starts, which end when it is
// destroyed.
struct Host : Component
{
};

// Resumes after the frame hooks and before the late ones.
Routine WaitFrame()
{
    Say("a");
    co_await NextFrame();
    Say("b");
}

Routine WaitEnd()
{
    Say("a");
    co_await EndOfFrame();
    Say("b");
}

Routine WaitPhysics()
{
    Say("a");
    co_await NextPhysicsStep();
    Say("b");
}

// Wakes at the same place in the frame as a plain frame wait, once enough frame time has passed.
Routine WaitSeconds(float s)
{
    co_await Seconds(s);
    Say("woke");
}

// With zero waits it finishes without suspending, so the same routine covers both the inline and
// the resumed path.
Routine Inner(int waits)
{
    Say("inner.begin");
    for (int i = 0; i < waits; ++i)
        co_await NextFrame();
    Say("inner.end");
}

Routine Outer(int waits)
{
    Say("outer.begin");
    co_await Inner(waits);
    Say("outer.end");
}

// Each level waits for the next one down and only the bottom one counts, so a chain of any depth
// adds exactly 1.
Routine DeepChain(int depth, int* leaves)
{
    if (depth == 0)
    {
        ++*leaves;
        co_return;
    }
    co_await DeepChain(depth - 1, leaves);
}

Routine ManyInline(int n, int* done)
{
    // Each nested routine finishes without suspending: the chain must not grow the stack.
    for (int i = 0; i < n; ++i)
        co_await DeepChain(0, done);
}

// Lives in a coroutine's frame and reports when that frame is destroyed. The routines that hold
// one do not finish by themselves, so the report proves they were ended from outside.
struct Guard
{
    const char* name;
    ~Guard() { Say(std::string(name) + ".destroyed"); }
};

Routine InnerWithGuard()
{
    Guard g{"inner"};
    while (true)
        co_await NextFrame();
}

Routine OuterWithGuard()
{
    Guard g{"outer"};
    co_await InnerWithGuard();
}

// Takes the handle by pointer because it is read a frame later and cleared by the stop. The
// caller's variable must still exist then.
Routine StopOther(Host* host, RoutineHandle* other)
{
    co_await NextFrame();
    host->StopRoutine(*other);
    Say("stopped other");
}

Routine Ticker(const char* name)
{
    while (true)
    {
        co_await NextFrame();
        Say(name);
    }
}

class RoutineTest : public testing_support::EngineTest
{
protected:
    RoutineTest()
    {
        gTrace = &trace;
        // Created before the other objects, so its "frame" precedes what a later object's frame
        // hook writes.
        Make("marker").AddComponent<Marker>();
        host = &Make("host").AddComponent<Host>();
    }
    Host* host;
};
} // namespace

TEST_F(RoutineTest, StartRunsToTheFirstWaitAndEachWaitResumesAtItsPlace)
{
    struct Case
    {
        const char* name;
        Routine (*make)();
        Trace firstFrame;  // started between frames, then a frame without a physics step
        Trace secondFrame; // the frame after
    };
    const Case cases[] = {
        {"next frame", WaitFrame, {"a", "frame", "b", "late"}, {"physics", "frame", "late"}},
        {"end of frame", WaitEnd, {"a", "frame", "late", "b"}, {"physics", "frame", "late"}},
        {"physics step", WaitPhysics, {"a", "frame", "late"}, {"physics", "b", "frame", "late"}},
    };
    for (const Case& c : cases)
    {
        // Gets first-frame work out of the way. Each case's routine ends within its two frames, so
        // the next case starts with none running.
        engine.Frame(Dt);
        Take();
        host->StartRoutine(c.make());
        // This is what separates the physics wait from the others: it stays suspended here and
        // resumes in the next frame, right after the physics hooks.
        engine.Frame(0.0f); // a zero-length frame has no physics step
        EXPECT_EQ(Take(), c.firstFrame) << c.name;
        engine.Frame(Dt);
        EXPECT_EQ(Take(), c.secondFrame) << c.name;
    }
}

TEST_F(RoutineTest, SecondsCountFrameTime)
{
    host->StartRoutine(WaitSeconds(0.1f));
    Take();
    Frames(4); // 0.08 s
    EXPECT_TRUE(Take() == (Trace{"physics", "frame", "late", "physics", "frame", "late", "physics", "frame",
                                 "late", "physics", "frame", "late"}));
    engine.Frame(Dt); // 0.10 s
    EXPECT_EQ(Take(), (Trace{"physics", "frame", "woke", "late"}));

    // Zero, negative and NaN waits last one frame.
    for (float s : {0.0f, -1.0f, std::nanf("")})
    {
        host->StartRoutine(WaitSeconds(s));
        engine.Frame(Dt);
        EXPECT_EQ(Take(), (Trace{"physics", "frame", "woke", "late"})) << s;
    }
}

TEST_F(RoutineTest, NestedRoutineRunsInlineAndResumesItsParent)
{
    host->StartRoutine(Outer(0));
    // No frame has been stepped: a chain that does not suspend is finished when StartRoutine
    // returns.
    EXPECT_EQ(Take(), (Trace{"outer.begin", "inner.begin", "inner.end", "outer.end"}));

    host->StartRoutine(Outer(2));
    EXPECT_EQ(Take(), (Trace{"outer.begin", "inner.begin"}));
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"physics", "frame", "late"}));
    Frames(1);
    // The parent continues in the same resume that finishes the nested routine; it does not lose a
    // frame.
    EXPECT_EQ(Take(), (Trace{"physics", "frame", "inner.end", "outer.end", "late"}));
}

TEST_F(RoutineTest, LongChainsOfFinishedNestedRoutinesDoNotGrowTheStack)
{
    int leaves = 0;
    host->StartRoutine(ManyInline(100000, &leaves));
    EXPECT_EQ(leaves, 100000);
    int deep = 0;
    host->StartRoutine(DeepChain(2000, &deep));
    // 2001 nested coroutines are alive at the bottom, and only the one at depth 0 counts.
    EXPECT_EQ(deep, 1);
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, StoppingEndsTheRoutineAndTheNestedOneItWaitsFor)
{
    RoutineHandle h = host->StartRoutine(OuterWithGuard());
    EXPECT_TRUE(engine.Routines().IsRunning(h));
    Frames(2);
    Take();
    host->StopRoutine(h);
    // The nested routine is destroyed before the one waiting for it, and within the StopRoutine
    // call.
    EXPECT_EQ(Take(), (Trace{"inner.destroyed", "outer.destroyed"}));
    EXPECT_FALSE(h.IsSet()) << "the handle is cleared";
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"physics", "frame", "late"}));
}

TEST_F(RoutineTest, StoppingEndedEmptyOrStaleHandlesDoesNothing)
{
    RoutineHandle empty;
    host->StopRoutine(empty);

    RoutineHandle ended = host->StartRoutine(Outer(0));
    EXPECT_FALSE(engine.Routines().IsRunning(ended));
    // Copied before the stop below clears the original, so this one still names the ended routine.
    RoutineHandle stale = ended;
    host->StopRoutine(ended);

    // A new routine may reuse the slot; the stale handle must not stop it.
    RoutineHandle fresh = host->StartRoutine(Ticker("tick"));
    host->StopRoutine(stale);
    Take();
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"physics", "frame", "tick", "late"}));
    EXPECT_TRUE(engine.Routines().IsRunning(fresh));
}

TEST_F(RoutineTest, ARoutineMayStopAnotherWhileRunning)
{
    RoutineHandle victim = host->StartRoutine(Ticker("victim"));
    host->StartRoutine(StopOther(host, &victim));
    Frames(1);
    // Whether the victim still ticks in this frame depends on the order of resumption, so only the
    // later frames are checked for it.
    Trace t = Take();
    EXPECT_EQ(std::count(t.begin(), t.end(), "stopped other"), 1);
    Frames(2);
    t = Take();
    EXPECT_EQ(std::count(t.begin(), t.end(), "victim"), 0);
}

TEST_F(RoutineTest, SelfStopTakesEffectAtTheNextWait)
{
    struct SelfStopper : Component
    {
        RoutineHandle handle;
        Routine Body()
        {
            co_await NextFrame();
            Say("before");
            // A coroutine cannot be destroyed while its own code is executing, so the stop is only
            // noted and carried out at the next co_await.
            StopRoutine(handle);
            Say("after");
            co_await NextFrame();
            Say("never");
        }
    };
    auto& s = Make("s").AddComponent<SelfStopper>();
    // The handle is assigned after Body has already run to its first wait. That is early enough,
    // because Body reads it only after resuming.
    s.handle = s.StartRoutine(s.Body());
    Take();
    Frames(3);
    EXPECT_EQ(Take(), (Trace{"physics", "frame", "before", "after", "late", "physics", "frame", "late",
                             "physics", "frame", "late"}));
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, DestroyingTheHostEndsItsRoutines)
{
    GameObject& o = Make("o");
    Host& h = o.AddComponent<Host>();
    RoutineHandle a = h.StartRoutine(OuterWithGuard());
    RoutineHandle b = h.StartRoutine(Ticker("b"));
    Frames(1);
    Take();
    // Only queues the destruction; the frame below carries it out at its end. The ticker may
    // therefore write once more, and its silence is checked in the frame after.
    scene().Destroy(&o);
    engine.Frame(Dt);
    Trace t = Take();
    EXPECT_NE(std::find(t.begin(), t.end(), "outer.destroyed"), t.end());
    EXPECT_FALSE(engine.Routines().IsRunning(a));
    EXPECT_FALSE(engine.Routines().IsRunning(b));
    Frames(1);
    t = Take();
    EXPECT_EQ(std::count(t.begin(), t.end(), "b"), 0);
}

TEST_F(RoutineTest, PhysicsStepsPerFrameComeFromTheAccumulator)
{
    struct Counter : Component
    {
        int steps = 0;
        void onPhysicsStep() override { ++steps; }
    };
    auto& c = Make("c").AddComponent<Counter>();
    struct Case
    {
        float dt;
        int frames;
        int steps;
    };
    // 0.05 s frames alternate 2 and 3 steps; 1/60 s frames give 50 steps a second; a stall is capped.
    const Case cases[] = {
        {0.05f, 2, 5}, {1.0f / 60.0f, 60, 50}, {0.02f, 10, 10}, {0.01f, 10, 5}, {1.0f, 1, 8}};
    for (const Case& k : cases)
    {
        // A new engine per case, so no time left over from the case before adds a step. The 1 s
        // frame holds 50 steps' worth of time but runs 8.
        Engine e;
        auto& cc = e.GetScene().CreateObject("c").AddComponent<Counter>();
        for (int i = 0; i < k.frames; ++i)
            e.Frame(k.dt);
        EXPECT_EQ(cc.steps, k.steps) << "dt " << k.dt;
    }
    (void)c;
}

TEST_F(RoutineTest, AFrameWaitStartedInsideAFrameHookResumesInTheNextFrame)
{
    struct Starter : Component
    {
        bool once = true;
        void onFrame() override
        {
            if (once)
                StartRoutine(WaitFrame());
            once = false;
        }
    };
    Make("s").AddComponent<Starter>();
    engine.Frame(Dt);
    // The resume point for frame waits is still ahead when the hook starts the routine, yet "b"
    // must not follow in this frame. A routine started between frames does resume in the very next
    // one.
    EXPECT_EQ(Take(), (Trace{"physics", "frame", "a", "late"}));
    engine.Frame(Dt);
    EXPECT_EQ(Take(), (Trace{"physics", "frame", "b", "late"}));
}
