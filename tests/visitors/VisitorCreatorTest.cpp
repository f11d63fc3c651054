// The spawner: its one-second timer, the queue places, the shift when the head leaves, and the
// offer of a first visitor to the trampolines.
#include "VisitorFixture.hpp"
#include "visitors/VisitorStats.hpp"

namespace visitors_test
{
namespace
{
// Writes "<name> to q<i>" for each walk to queue place i (places stand at z = i) and
// "<name> jumps" when a trampoline takes it.
struct QueueVisitor : Component, IVisitor
{
    std::string name;
    // Not owned, and used without a null check, so it must be set before the first Move or GoJump.
    std::vector<std::string>* log = nullptr;

    void GoJump(Vec3, Vec3, VisitorDataPtr, ITrampoline&) override { log->push_back(name + " jumps"); }
    void EndJump(Vec3, Vec3) override {}
    void Move(Vec3 position) override
    {
        // Place i stands at z = i, so a walk to z = 2 is written as "q2".
        log->push_back(name + " to q" + std::to_string(static_cast<int>(position.z)));
    }
    bool isRunning() const override { return false; }
};

class VisitorCreatorTest : public VisitorTest
{
protected:
    // A creator with `places` queue places at z = 0, 1, ... and the real visitor template.
    VisitorCreator& Creator(int places, std::vector<TrampolineController*> trampolines = {})
    {
        GameObject& level = Make("Level");
        // The spawner hands itself and the exit position to its trampolines when it comes alive,
        // so the lists must be filled before the level is activated.
        level.SetActive(false);
        VisitorCreator& c = level.AddComponent<VisitorCreator>();
        c.spawnPosition = &Spot("Spawn", {-5, 0, -5});
        c.exitPosition = &Spot("Exit", {5, 0, -5});
        c.visitorTemplate = Template("templates/Visitor.json");
        for (int i = 0; i < places; ++i)
            c.pointsQueue.push_back({&Spot("Place", {0, 0, static_cast<float>(i)}), false});
        for (TrampolineController* t : trampolines)
            c.trampolines.push_back(t);
        level.SetActive(true);
        return c;
    }
    // Joins the queue by hand, without the timer. There must be a free place. Move comes before
    // AddInQueue because joining can dispatch the visitor at once, and the trace would otherwise
    // show the jump before the walk to the queue.
    QueueVisitor& Waiting(VisitorCreator& c, const std::string& name)
    {
        QueueVisitor& v = Make(name).AddComponent<QueueVisitor>();
        v.name = name;
        v.log = &trace;
        const auto [position, index] = c.GetFreePositionQueue();
        v.Move(position);
        c.AddInQueue(&v, index);
        return v;
    }
    static std::vector<bool> Busy(const VisitorCreator& c)
    {
        std::vector<bool> out;
        for (const TrampolinePosition& p : c.pointsQueue)
            out.push_back(p.isBusy);
        return out;
    }
    long long Spawned() { return engine.Service<VisitorStats>().visitorsSpawned; }
};

TEST_F(VisitorCreatorTest, TheFirstVisitorComesAfterOneSecondAndTheExcessIsDropped)
{
    VisitorCreator& c = Creator(5);
    // Quarter seconds add up exactly in floating point: three frames give 0.75 and the fourth
    // reaches 1 with no rounding.
    Frames(3, 0.25f);
    EXPECT_EQ(Spawned(), 0);
    Frames(1, 0.25f);
    EXPECT_EQ(Spawned(), 1);
    EXPECT_EQ(c.time, 0);
    ASSERT_EQ(c.visitors.size(), 1u);
    EXPECT_EQ(c.visitors[0]->indexPlace, 0);

    // 0.95 + 0.07 = 1.02 passes the second and the timer restarts at 0, so the next visitor again
    // takes four quarter-second frames.
    c.time = 0.95f;
    Frames(1, 0.07f);
    EXPECT_EQ(Spawned(), 2);
    EXPECT_EQ(c.time, 0) << "0.02 s over the second is not carried over";
    Frames(3, 0.25f);
    EXPECT_EQ(Spawned(), 2);
    Frames(1, 0.25f);
    EXPECT_EQ(Spawned(), 3);

    // Spawned at the spawn point and sent to its place.
    VisitorController* v = dynamic_cast<VisitorController*>(c.visitors[2]->visitor.Get());
    ASSERT_NE(v, nullptr);
    // The controller is on a child that may have moved, so the spawn point is checked on its
    // parent, the cloned root.
    EXPECT_EQ(v->transform().Parent()->Position(), Vec3(-5, 0, -5));
    EXPECT_LT(Distance(v->characterMovement->navMeshAgent->Destination(), Vec3(0, 0, 2)), 1e-3f);
    EXPECT_TRUE(v->IsActive());
}

TEST_F(VisitorCreatorTest, TheSpawnIntervalComesFromTheSpawner)
{
    VisitorCreator& c = Creator(5);
    c.spawnInterval = 0.5f;
    Frames(1, 0.25f);
    EXPECT_EQ(Spawned(), 0);
    Frames(1, 0.25f);
    EXPECT_EQ(Spawned(), 1);
    // The interval is read while the timer runs, so a change applies to the wait in progress: 8 *
    // 0.25 = 2 s.
    c.spawnInterval = 2;
    Frames(7, 0.25f);
    EXPECT_EQ(Spawned(), 1);
    Frames(1, 0.25f);
    EXPECT_EQ(Spawned(), 2);
}

TEST_F(VisitorCreatorTest, AFullQueueHoldsTheTimerUntilTheHeadLeaves)
{
    VisitorCreator& c = Creator(5);
    // Five seconds, one visitor a second, fill the five places.
    Frames(20, 0.25f);
    EXPECT_EQ(Spawned(), 5);
    EXPECT_FALSE(c.HasQueuePlace());
    // Set by hand to show that a full queue pauses the timer. Three more seconds pass and it
    // neither grows nor resets.
    c.time = 0.7f;
    Frames(12, 0.25f);
    EXPECT_EQ(Spawned(), 5) << "a sixth visitor while five wait";
    EXPECT_EQ(c.time, 0.7f);

    Ref<IVisitor> head = c.visitors[0]->visitor;
    EXPECT_EQ(c.GetVisitor(), head);
    // The timer resumes from 0.7: this frame brings it to 0.95, and the next one, of 0.05,
    // completes the second.
    Frames(1, 0.25f);
    EXPECT_EQ(Spawned(), 5);
    Frames(1, 0.05f);
    EXPECT_EQ(Spawned(), 6) << "0.3 s after the place freed";
    // The shift moved the others up to places 0 to 3, so the newcomer gets the last one.
    EXPECT_EQ(c.visitors.back()->indexPlace, 4);
    EXPECT_EQ(Busy(c), std::vector<bool>(5, true));
}

TEST_F(VisitorCreatorTest, TheHeadLeavingMovesEveryOtherVisitorOnePlaceUp)
{
    VisitorCreator& c = Creator(5);
    QueueVisitor& a = Waiting(c, "a");
    Waiting(c, "b");
    Waiting(c, "c");
    // Drops the walks written while joining, leaving only those caused by the shift.
    Take();
    EXPECT_EQ(c.GetVisitor(), Ref<IVisitor>(&a));
    EXPECT_EQ(Take(), (Trace{"b to q0", "c to q1"}));
    EXPECT_EQ(Busy(c), (std::vector<bool>{true, true, false, false, false}));
    ASSERT_EQ(c.visitors.size(), 2u);
    EXPECT_EQ(c.visitors[0]->indexPlace, 0);
    EXPECT_EQ(c.visitors[1]->indexPlace, 1);

    // The first call takes "b" and moves "c" up. The second takes "c" and has nobody left to move,
    // hence a single trace entry.
    c.GetVisitor();
    c.GetVisitor();
    EXPECT_EQ(Take(), (Trace{"c to q0"}));
    EXPECT_EQ(c.GetVisitor(), nullptr) << "an empty queue gives nobody";
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Busy(c), std::vector<bool>(5, false));
}

TEST_F(VisitorCreatorTest, AFirstVisitorIsOfferedToTheTrampolinesInOrderAndTakenAtOnce)
{
    park_test::TrampolineRig closed = MakeTrampoline(1);
    park_test::TrampolineRig open = MakeTrampoline(1);
    VisitorCreator& c = Creator(5, {closed.controller, open.controller});
    EXPECT_EQ(closed.controller->visitorCreator.Get(), &c);
    EXPECT_EQ(open.controller->exitPosition, Vec3(5, 0, -5));
    // Only the second trampoline is opened, so the offer has to go past the first to find a taker.
    open.controller->isActive = true;
    open.controller->currentCountJump = 4;

    Waiting(c, "a");
    EXPECT_EQ(Take(), (Trace{"a to q0", "a jumps"}));
    EXPECT_EQ(Busy(c)[0], false) << "place 0 is free again";
    EXPECT_TRUE(c.visitors.empty());

    // The only jump point is taken: later visitors wait, and a second one is not offered.
    Waiting(c, "b");
    Waiting(c, "c");
    EXPECT_EQ(Take(), (Trace{"b to q0", "c to q1"}));
    EXPECT_EQ(c.visitors.size(), 2u);
}

TEST_F(VisitorCreatorTest, ASpawnedVisitorIsDispatchedAtOnceToAnOpenTrampoline)
{
    park_test::TrampolineRig open = MakeTrampoline(1);
    VisitorCreator& c = Creator(5, {open.controller});
    open.controller->isActive = true;
    open.controller->currentCountJump = 4;
    Frames(4, 0.25f);
    EXPECT_EQ(Spawned(), 1);
    // The visitor joined and left the queue within the spawning frame, so both the list and place
    // 0 are already clear.
    EXPECT_TRUE(c.visitors.empty());
    EXPECT_EQ(Busy(c)[0], false);
    ASSERT_EQ(open.controller->visitors.size(), 1u);
    auto* v = dynamic_cast<VisitorController*>(open.controller->visitors[0]->visitor.Get());
    ASSERT_NE(v, nullptr);
    // The trampoline and the visitor hold the same record, not two equal ones. The visitor later
    // hands it back by identity.
    EXPECT_EQ(v->visitorData, open.controller->visitors[0]);
    EXPECT_LT(Distance(v->characterMovement->navMeshAgent->Destination(), Vec3(0, 0, 5)), 1e-3f)
        << "to the start spot";
}
} // namespace
} // namespace visitors_test
