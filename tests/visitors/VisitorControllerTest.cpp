// A visitor's walk to a trampoline, its landings, coins and departure, and the two ways out that
// end at the park exit: after jumping, and sent away before the first landing.
#include "VisitorFixture.hpp"
#include "visitors/VisitorStats.hpp"

#include "visitors/VisitorLegsTrigger.hpp"

namespace visitors_test
{
namespace
{
// Takes visitors cloned from the real template through GoJump, the walk, the step onto the jump
// point, the landings and EndJump, up to their removal at the exit. A landing is simulated by
// calling startJumpingTrigger directly. The fake trampoline answers by writing to the trace, which
// Take returns and empties, and by calling EndJump back on the visitor. Removal, coins and the
// statistics service show the outcome, so the order of calls matters: a landing counts only once
// the visitor is jumping.
class VisitorControllerTest : public VisitorTest
{
};

TEST_F(VisitorControllerTest, LandsItsOwnNumberOfTimesThenHandsBackItsRecordAndLeavesHappy)
{
    struct Case
    {
        int countJump;
        Trace landings;
    };
    // With n jumps the trace holds n "jumped" and n - 1 "bounce": the last landing hands back the
    // record instead of bouncing. For n = 1 there is no bounce at all.
    const Case cases[] = {
        {3, {"jumped", "bounce", "jumped", "bounce", "jumped", "end jumping"}},
        {1, {"jumped", "end jumping"}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.countJump);
        // The statistics service outlives a case. Without the reset the second case would read 3 +
        // 1 = 4 jumps and 2 visitors served.
        engine.Service<VisitorStats>() = {};
        VisitorController& v = Visitor();
        // The controller sits on a child of the cloned root, so the root is what gets watched. The
        // Ref turns empty when that object is destroyed.
        Ref<GameObject> clone(&v.transform().Parent()->gameObject());
        v.countJump = k.countJump;
        FakeTrampoline& t = Trampoline(v);
        Frames(1);
        OnJumpPoint(v, t);
        EXPECT_EQ(v.transform().Position(), Vec3(4, 0.3f, 0)) << "stepped onto the jump point";
        // Counted as a difference, so coins still lying about from an earlier case do not matter.
        const size_t coinsBefore = Coins();
        for (int i = 0; i < k.countJump; ++i)
            v.startJumpingTrigger(t);
        EXPECT_EQ(Take(), k.landings);
        EXPECT_EQ(Coins() - coinsBefore, static_cast<size_t>(k.countJump));
        EXPECT_EQ(t.handedBack, v.visitorData) << "the record goes back by identity";
        // Already false here, since the last landing runs EndJumping, which calls EndJump before
        // startJumpingTrigger returns.
        EXPECT_FALSE(v.isJumping);
        Frames(2);
        EXPECT_TRUE(InState(Mood(v), "Happy"));

        EXPECT_GT(FramesUntil([&] { return !clone; }), 0) << "not removed at the park exit";
        EXPECT_EQ(engine.Service<VisitorStats>().jumps, k.countJump);
        EXPECT_EQ(engine.Service<VisitorStats>().visitorsServed, 1);
    }
}

TEST_F(VisitorControllerTest, LandingsCountOnlyOnTheJumpPoint)
{
    VisitorController& v = Visitor();
    FakeTrampoline& t = Trampoline(v);
    Frames(1);
    v.Move({-2, 0, 0});
    Frames(5);
    // The trigger is fired in each of the three phases before jumping starts, and none may reach
    // the trampoline, set isJumped or drop a coin.
    v.startJumpingTrigger(t); // queued
    auto data = std::make_shared<VisitorData>();
    v.GoJump({3, 0, 0}, {4, 0.3f, 0}, data, t);
    Frames(5);
    v.startJumpingTrigger(t); // approaching
    // The agent is switched off on arrival, so this wait ends in the short step between walking
    // and jumping.
    ASSERT_GT(FramesUntil([&] { return !v.characterMovement->navMeshAgent->Enabled(); }), 0);
    v.startJumpingTrigger(t); // stepping on
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(v.isJumped);
    EXPECT_EQ(Coins(), 0u);
}

TEST_F(VisitorControllerTest, ALandingThatEmptiesTheTrampolineStillDropsItsCoinAndCountsDown)
{
    // Two jumps left: sent away from inside the landing, it still drops its coin and bounces the
    // (now empty) trampoline, and its feet count nothing more on the way out.
    {
        VisitorController& v = Visitor();
        Ref<GameObject> clone(&v.transform().Parent()->gameObject());
        v.countJump = 2;
        FakeTrampoline& t = Trampoline(v);
        Frames(1);
        OnJumpPoint(v, t);
        t.exhaust = true;
        v.startJumpingTrigger(t);
        EXPECT_EQ(Take(), (Trace{"jumped", "send away", "bounce"}));
        // EndJump ran inside Jumped, yet the countdown still went from 2 to 1. One jump being left
        // is also why the trace ends in "bounce" and not in "end jumping".
        EXPECT_EQ(v.countJump, 1);
        EXPECT_EQ(Coins(), 1u);
        v.startJumpingTrigger(t);
        EXPECT_TRUE(Take().empty()) << "a leaving visitor's feet landed again";
        EXPECT_EQ(Coins(), 1u);
        EXPECT_GT(FramesUntil([&] { return !clone; }), 0);
    }
    // Its own last landing: sent away twice, removed once, served once.
    {
        // Cleared so that the count at the end covers the second visitor alone.
        engine.Service<VisitorStats>() = {};
        VisitorController& v = Visitor({0, 0, 3});
        Ref<GameObject> clone(&v.transform().Parent()->gameObject());
        v.countJump = 1;
        FakeTrampoline& t = Trampoline(v);
        Frames(1);
        OnJumpPoint(v, t, {3, 0, 3}, {4, 0.3f, 3});
        t.exhaust = true;
        v.startJumpingTrigger(t);
        // EndJump is called twice within this one landing, first from Jumped and then from
        // EndJumping. The second call must not count or remove the visitor again.
        EXPECT_EQ(Take(), (Trace{"jumped", "send away", "end jumping"}));
        EXPECT_GT(FramesUntil([&] { return !clone; }), 0);
        EXPECT_EQ(engine.Service<VisitorStats>().visitorsServed, 1);
    }
}

TEST_F(VisitorControllerTest, SentAwayBeforeItsFirstLandingItLeavesAngryAndIsRemovedAtTheExit)
{
    struct Case
    {
        const char* when;
        int framesAfterGoJump;
    };
    // Approaching: still walking; stepping on: arrived, in the 0.1 s onto the jump point.
    const Case cases[] = {{"approaching", 10}, {"stepping on", -1}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.when);
        engine.Service<VisitorStats>() = {};
        VisitorController& v = Visitor();
        Ref<GameObject> clone(&v.transform().Parent()->gameObject());
        FakeTrampoline& t = Trampoline(v);
        Frames(1);
        v.GoJump({3, 0, 0}, {4, 0.3f, 0}, std::make_shared<VisitorData>(), t);
        // A positive count stops in the middle of the walk. The -1 stands for "no fixed count" and
        // waits for the agent to switch off instead.
        if (k.framesAfterGoJump > 0)
            Frames(k.framesAfterGoJump);
        else
            ASSERT_GT(FramesUntil([&] { return !v.characterMovement->navMeshAgent->Enabled(); }), 0);
        // The approach routine is still alive in both cases, so EndJump has to replace it, not
        // merely start another.
        EXPECT_TRUE(v.moveRoutine);
        v.EndJump({2, 0, 0}, {-4, 0, 0});
        Frames(2);
        EXPECT_TRUE(InState(Mood(v), "Angry"));
        EXPECT_FALSE(v.isJumping) << "the stepping-on tween must not start the jumping";
        v.startJumpingTrigger(t);
        EXPECT_TRUE(Take().empty());
        EXPECT_GT(FramesUntil([&] { return !clone; }), 0) << "never removed at the park exit";
        // Only a visitor that has landed counts as served, so leaving angry adds nothing.
        EXPECT_EQ(engine.Service<VisitorStats>().visitorsServed, 0);
    }
}

TEST_F(VisitorControllerTest, OnceDispatchedTheWaitingTimerNoLongerFires)
{
    VisitorController& v = Visitor();
    v.visitorEmotion->minTimeAngry = v.visitorEmotion->maxTimeAngry = 0.2f;
    // Every start draws a new wait, so the timer is restarted to use the bounds just set. Equal
    // bounds make that wait exactly 0.2 s.
    v.visitorEmotion->StopTimeAngry();
    v.visitorEmotion->StartTimerAngry();
    EXPECT_GT(FramesUntil([&] { return InState(Mood(v), "Angry"); }, 30), 0)
        << "a waiting visitor gets angry";
    FakeTrampoline& t = Trampoline(v);
    v.GoJump({8, 0, 0}, {9, 0.3f, 0}, std::make_shared<VisitorData>(), t);
    EXPECT_FALSE(v.visitorEmotion->angryRoutine);
    // The angry display from before the dispatch has to fade first, or the next check would find
    // it at once.
    ASSERT_GT(FramesUntil([&] { return InState(Mood(v), "Hidden"); }, 100), 0);
    // FramesUntil gives -1 when the limit passes without a match, so here -1 means that no anger
    // showed in 60 frames.
    EXPECT_EQ(FramesUntil([&] { return InState(Mood(v), "Angry"); }, 60), -1);
}

TEST_F(VisitorControllerTest, RunsWhileTheAgentMovesAndStandsOnArrival)
{
    VisitorController& v = Visitor();
    Animator& body = *v.visitorAnimation->animator;
    Frames(1);
    v.Move({4, 0, 0});
    EXPECT_TRUE(v.isRunning());
    Frames(10);
    EXPECT_TRUE(body.GetBool(v.visitorAnimation->HashRun));
    ASSERT_GT(FramesUntil([&] { return !v.isRunning(); }), 0);
    // The run flag is updated by the physics step, not by the arrival itself, so it gets some
    // frames to follow.
    Frames(30);
    EXPECT_FALSE(body.GetBool(v.visitorAnimation->HashRun));
}

TEST_F(VisitorControllerTest, OnlyAllButTheLastSkinEverShows)
{
    struct Case
    {
        int skins;
        std::vector<int> seen;
    };
    // Three skins allow indices 0 and 1 and never 2. A single skin is the exception, because
    // leaving out the last would leave nothing to show.
    const Case cases[] = {{1, {0}}, {3, {0, 1}}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.skins);
        GameObject& o = Make("Visitor");
        o.SetActive(false);
        o.AddComponent<NavMeshAgent>();
        o.AddComponent<CharacterMovement>();
        o.AddComponent<VisitorAnimation>();
        o.AddComponent<VisitorEmotion>();
        VisitorController& v = o.AddComponent<VisitorController>();
        for (int i = 0; i < k.skins; ++i)
            v.skins.push_back(&Make("Skin" + std::to_string(i), &o.transform()));
        o.SetActive(true);
        std::vector<int> seen;
        // Repeated so that every permitted skin gets a chance to appear. Each Init must also hide
        // the skin of the round before, since exactly one may be active.
        for (int round = 0; round < 40; ++round)
        {
            v.Init();
            int active = -1, count = 0;
            for (int i = 0; i < k.skins; ++i)
                if (v.skins[static_cast<size_t>(i)]->ActiveSelf())
                {
                    active = i;
                    ++count;
                }
            ASSERT_EQ(count, 1);
            if (std::find(seen.begin(), seen.end(), active) == seen.end())
                seen.push_back(active);
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, k.seen);
        EXPECT_TRUE(v.IsActive());
    }
}
} // namespace
} // namespace visitors_test
