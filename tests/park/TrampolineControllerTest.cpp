// A trampoline's jump points, landings and release, exit spots, upgrade, the worker AI's flags and
// the purchase animation.
#include "ParkFixture.hpp"

#include "platform/assets/AssetDatabase.hpp"

#include <set>

namespace park_test
{
namespace
{
using testing_support::Trace;

// Plays the visitors' side of a trampoline by hand: fakes wait in a queue, the test calls landings
// and departures itself, and the log shows who was sent where. Open makes the trampoline bought
// and full, ResetCountJump starts a fill and calls visitors, Jumped uses the fill up, and
// EndJumping hands a visitor's record back and lets the next one in. Take returns the log lines
// since the previous Take, so a bare call to it discards the setup's lines. The references below
// depend on `rig` being initialised first.
class TrampolineControllerTest : public ParkTest
{
protected:
    TrampolineRig rig = MakeTrampoline();
    TrampolineController& trampoline = *rig.controller;
    FakeQueue& queue = Queue();

    // Queues the visitors in the order given; each name is also the name of the scene object, by
    // which Named finds the visitor again.
    void Line(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            Visitor(queue, n);
    }
    FakeVisitor& Named(const char* name) { return *scene().Find(name)->GetComponent<FakeVisitor>(); }
};

TEST_F(TrampolineControllerTest, ItStaysHiddenUntilBoughtAndOpensOnlyOnceThePurchaseAnimationEnds)
{
    EXPECT_EQ(trampoline.defaultScale, Vec3(2, 2, 2));
    EXPECT_EQ(rig.object->transform().LocalScale(), Vec3(0, 0, 0));

    std::string error;
    // Any path yields an empty template called Burst, the name by which the spawned object is
    // looked up below.
    engine.Assets().SetFileReader(
        [](const std::string&, std::string& text, std::string&)
        {
            text = R"({"name": "Burst", "components": []})";
            return true;
        });
    trampoline.particle = engine.Assets().LoadTemplate("templates/Burst.json", error);
    ASSERT_TRUE(trampoline.particle) << error;
    // Moved away from the origin before the purchase, so that the burst's position proves it
    // follows the trampoline.
    rig.object->transform().SetPosition({4, 0, 7});
    int bought = 0;
    trampoline.OnBought.Subscribe([&] { ++bought; });

    trampoline.BuyTrampoline();
    Frames(3, 0.1f);
    EXPECT_EQ(rig.object->transform().LocalScale(), Vec3(2.4f, 2.4f, 2.4f)); // × multiplierBounce
    GameObject* burst = scene().Find("Burst");
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->transform().Position(), Vec3(4, 0, 7));
    Frames(1, 0.1f);
    // The scale swings to 2 × 1.2 = 2.4, then as far below the default, 1.6, and settles at 2.
    // With frames of 0.1 s those are the third, fourth and fifth frame, and the trampoline opens
    // with the last.
    EXPECT_EQ(rig.object->transform().LocalScale(), Vec3(1.6f, 1.6f, 1.6f));
    EXPECT_FALSE(trampoline.IsActive());
    EXPECT_FALSE(rig.inflate->IsActive);
    EXPECT_EQ(bought, 0);

    Frames(1, 0.1f);
    EXPECT_EQ(rig.object->transform().LocalScale(), Vec3(2, 2, 2));
    EXPECT_TRUE(trampoline.IsActive());
    EXPECT_TRUE(rig.inflate->IsActive);
    EXPECT_EQ(bought, 1);
    // Bought empty: no visitor is called until a fill completes.
    EXPECT_EQ(trampoline.currentCountJump, 0);
    EXPECT_EQ(queue.asked, 0);
}

TEST_F(TrampolineControllerTest, CallingVisitorsFillsFreeUsablePointsInOrderWhileTheQueueLasts)
{
    struct Case
    {
        const char* what;
        bool bought;
        int count;
        int indexPointJump;
        std::vector<bool> busy;
        int waiting;
        bool result;
        Trace calls;
        int asked;
    };
    // indexPointJump is the last usable point, inclusive: with 1, p2 stays unused even when free.
    // A count of exactly 0 blocks calling, while -1 does not. The result is true when somebody was
    // called and the queue never came up empty; in "short queue" v0 takes p0, p1 is busy, and p2
    // asks in vain, which gives two requests and false.
    const std::vector<Case> cases = {
        {"not bought", false, 4, 2, {false, false, false}, 3, false, {}, 0},
        {"count 0", true, 0, 2, {false, false, false}, 3, false, {}, 0},
        {"count below 0", true, -1, 0, {false, false, false}, 3, true, {"v0 jumps at p0"}, 1},
        {"busy and unusable points", true, 4, 1, {true, false, false}, 3, true, {"v0 jumps at p1"}, 1},
        {"all usable points busy", true, 4, 1, {true, true, false}, 3, false, {}, 0},
        {"short queue", true, 4, 2, {false, true, false}, 1, false, {"v0 jumps at p0"}, 2},
        {"empty queue", true, 4, 2, {false, false, false}, 0, false, {}, 1},
    };
    for (const Case& c : cases)
    {
        TrampolineRig r = MakeTrampoline();
        FakeQueue& q = Queue();
        Open(r, q);
        // Has to follow Open, which marks the trampoline as bought.
        r.controller->isActive = c.bought;
        r.controller->currentCountJump = c.count;
        r.controller->indexPointJump = c.indexPointJump;
        for (size_t i = 0; i < c.busy.size(); ++i)
            r.controller->pointsJump[i].isBusy = c.busy[i];
        for (int i = 0; i < c.waiting; ++i)
            Visitor(q, "v" + std::to_string(i));

        EXPECT_EQ(r.controller->TryGoToJumping(), c.result) << c.what;
        EXPECT_EQ(Take(), c.calls) << c.what;
        EXPECT_EQ(q.asked, c.asked) << c.what;
        // One record is kept for each visitor that was sent to jump.
        EXPECT_EQ(r.controller->visitors.size(), c.calls.size()) << c.what;
    }
}

TEST_F(TrampolineControllerTest, ACalledVisitorGetsTheStartSpotItsPointAndTheRecordTheTrampolineKeeps)
{
    Open(rig, queue);
    // One upgrade makes p0 and p1 usable, so two visitors can be called and p2 stays free.
    ASSERT_TRUE(trampoline.TryUpgradePointsJump());
    Line({"a", "b"});
    trampoline.ResetCountJump();
    EXPECT_EQ(trampoline.currentCountJump, 4);
    EXPECT_EQ(Take(), (Trace{"a jumps at p0", "b jumps at p1"}));

    FakeVisitor& b = Named("b");
    EXPECT_EQ(b.start, Vec3(0, 0, 5));
    EXPECT_EQ(b.jumpPoint, Vec3(11, 0, 0));
    ASSERT_EQ(trampoline.visitors.size(), 2u);
    // The visitor and the trampoline must hold the same record, because the visitor later gives it
    // to EndJumping to identify itself.
    EXPECT_EQ(trampoline.visitors[1], b.data);
    EXPECT_EQ(b.data->visitor, Ref<IVisitor>(&b));
    EXPECT_TRUE(trampoline.pointsJump[0].isBusy && trampoline.pointsJump[1].isBusy);
    EXPECT_FALSE(trampoline.pointsJump[2].isBusy);
}

TEST_F(TrampolineControllerTest, AVisitorDoneJumpingFreesItsPointForTheNextInLine)
{
    Open(rig, queue);
    trampoline.TryUpgradePointsJump();
    Line({"a", "b", "c"});
    trampoline.ResetCountJump();
    Take();

    FakeVisitor& a = Named("a");
    trampoline.EndJumping(a.data);
    // With two exit spots the choice always falls on e0, so the log can be compared exactly. The
    // freed p0 goes to c within the same call.
    EXPECT_EQ(Take(), (Trace{"a leaves by e0", "c jumps at p0"}));
    EXPECT_EQ(a.exit, Vec3(100, 0, 0));
    ASSERT_EQ(trampoline.visitors.size(), 2u);
    // The record of a is gone from the front and that of c is added at the end, so the list is in
    // order of arrival, not of jump points.
    EXPECT_EQ(trampoline.visitors[0], Named("b").data);
    EXPECT_EQ(trampoline.visitors[1], Named("c").data);
}

TEST_F(TrampolineControllerTest, UsingUpTheCountDeflatesAndSendsEveryoneAwayAtOnce)
{
    Open(rig, queue);
    trampoline.countJump = 2;
    trampoline.TryUpgradePointsJump();
    trampoline.TryUpgradePointsJump();
    Line({"a", "b", "c"});
    trampoline.ResetCountJump();
    Take();
    trampoline.GetPosition(); // a worker's claim lasts until the count runs out

    // The count goes from 2 to 1: nobody leaves, the air stays at 10 and the worker's claim holds.
    trampoline.Jumped();
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(trampoline.IsMoveAI());
    EXPECT_EQ(rig.inflate->currentCapacity, 10.0f);

    trampoline.Jumped();
    EXPECT_EQ(Take(), (Trace{"a leaves by e0", "b leaves by e0", "c leaves by e0"}));
    EXPECT_EQ(Named("c").exit, Vec3(100, 0, 0));
    EXPECT_FALSE(trampoline.IsMoveAI());
    // The air value drops to 0 inside the call, without a frame having run; the visible deflation
    // is a tween of its own.
    EXPECT_EQ(rig.inflate->currentCapacity, 0.0f);
    EXPECT_TRUE(trampoline.visitors.empty());
    for (const TrampolinePosition& p : trampoline.pointsJump)
        EXPECT_FALSE(p.isBusy);

    // The landing that used the count up was also a's last jump: it hands its record back, is
    // sent off again, and nobody is called while the count is 0.
    Visitor(queue, "d");
    // Remembered because earlier calls have already asked the queue; what matters is that this
    // departure adds no request even though d is waiting.
    const int asked = queue.asked;
    trampoline.EndJumping(Named("a").data);
    EXPECT_EQ(Take(), Trace{"a leaves by e0"});
    EXPECT_EQ(queue.asked, asked);

    // Landings counted after the release only lower the count, which then no longer blocks.
    const TweenHandle deflation = rig.inflate->currentTween;
    trampoline.Jumped();
    EXPECT_EQ(trampoline.currentCountJump, -1);
    EXPECT_EQ(rig.inflate->currentTween, deflation);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(trampoline.TryGoToJumping()); // d took p0, then the queue ran dry
    EXPECT_EQ(Take(), Trace{"d jumps at p0"});
}

TEST_F(TrampolineControllerTest, TheLastExitSpotIsNeverChosenUnlessItIsTheOnlyOne)
{
    for (int exits : {1, 2, 3, 4})
    {
        TrampolineRig r = MakeTrampoline(1, exits);
        FakeQueue& q = Queue();
        Open(r, q);
        // Any count other than 0 would do, since no landing is reported here to lower it; 0 would
        // block the calls.
        r.controller->currentCountJump = 1000;
        FakeVisitor& v = Visitor(q, "v");
        // Visitor has already queued v, and the loop queues it again for each round. Emptying the
        // queue first means that EndJumping finds nobody waiting and leaves the only point free
        // for the next round.
        q.waiting.clear();
        std::set<std::string> used;
        // The rounds are repeated so that each permitted spot has ample chance to turn up; a
        // single departure could not show which spots are in use.
        for (int i = 0; i < 200; ++i)
        {
            q.waiting.push_back(&v);
            r.controller->TryGoToJumping();
            // v.data is read after the call above, which gives the visitor a new record for this
            // jump.
            r.controller->EndJumping(v.data);
            for (const std::string& line : Take())
                if (line.find("leaves") != std::string::npos)
                    used.insert(line);
        }
        std::set<std::string> expected;
        // The bound is 1, 1, 2 and 3 for one to four exit spots: with four, e0 to e2 are expected
        // and e3 never appears.
        for (int e = 0; e < std::max(1, exits - 1); ++e)
            expected.insert("v leaves by e" + std::to_string(e));
        EXPECT_EQ(used, expected) << exits << " exit spots";
    }
}

TEST_F(TrampolineControllerTest, UpgradingAddsOnePointAtATimeUpToTheLastAndCallsNobody)
{
    Open(rig, queue);
    // With a count of 0 no visitor could be called anyway, and the check on queue.asked below
    // would prove nothing.
    trampoline.currentCountJump = 4;
    EXPECT_TRUE(trampoline.TryUpgradePointsJump());
    EXPECT_TRUE(trampoline.TryUpgradePointsJump());
    // The rig has three points and starts with p0 usable, so two upgrades reach index 2 and the
    // third is refused without changing it.
    EXPECT_FALSE(trampoline.TryUpgradePointsJump());
    EXPECT_EQ(trampoline.indexPointJump, 2);
    EXPECT_EQ(queue.asked, 0);
}

TEST_F(TrampolineControllerTest, WorkersAndVisitorsReadItsSpotsAndAir)
{
    rig.object->transform().SetPosition({1, 2, 3});
    EXPECT_FALSE(trampoline.IsMoveAI());
    // Asking for the position is also what sets the worker's claim, so a call made merely to look
    // has an effect. Without a spot for the AI the trampoline's own position is returned.
    EXPECT_EQ(trampoline.GetPosition(), Vec3(1, 2, 3));
    EXPECT_TRUE(trampoline.IsMoveAI());

    // Cleared so that the second request can be seen to set the claim again, this time with a spot
    // of its own to return.
    trampoline.isMoveAI = false;
    trampoline.positionForAI = &Spot("AISpot", {6, 0, 6});
    EXPECT_EQ(trampoline.GetPosition(), Vec3(6, 0, 6));
    EXPECT_TRUE(trampoline.IsMoveAI());

    // The AI spot changes what GetPosition returns, not this one.
    EXPECT_EQ(trampoline.PositionTrampoline(), Vec3(1, 2, 3));
    EXPECT_EQ(trampoline.GetPositionCoinDrop(), Vec3(0, 0, -5));
    rig.inflate->currentCapacity = 2.5f;
    // 2.5 of the rig's capacity of 10 is a quarter.
    EXPECT_FLOAT_EQ(trampoline.GetPrecentInflate(), 0.25f);
}
} // namespace
} // namespace park_test
