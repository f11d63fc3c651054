// The worker's tree on fakes: a worker whose air and state the test sets, a pump, and
// trampolines whose fill, purchase and claim the test sets. One Tick is one physics step.
#include "workers/WorkerAI.hpp"
#include "park/IAIPump.hpp"
#include "park/IAITrampoline.hpp"
#include "platform/log/Log.hpp"
#include "workers/IAIWorker.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Tests write `air`, `pump` and `trampoline` directly to play the part of the zones, while the
// tree changes the flags only through the two setters. `moves` keeps every destination in order,
// so its size tells how often the tree issued one.
struct FakeWorker : Trackable, IAIWorker
{
    float air = 0;
    bool pump = false;
    bool trampoline = false;
    std::vector<Vec3> moves;

    float GetPrecentInflate() const override { return air; }
    bool isStatePump() const override { return pump; }
    bool isStateTrampoline() const override { return trampoline; }
    // The two states exclude each other, so entering one drops the other.
    void SetStateActionTrampoline() override { trampoline = true, pump = false; }
    void SetDefaultStateAction() override { pump = trampoline = false; }
    void Move(Vec3 p) override { moves.push_back(p); }
};

struct FakePump : Trackable, IAIPump
{
    bool active = false;
    int raised = 0;
    bool IsActive() const override { return active; }
    void SetIsActive(bool v) override
    {
        active = v;
        // Counts each request to raise the flag, even when it is already up. That makes a refresh
        // on every tick visible, which `active` alone would hide.
        raised += v ? 1 : 0;
    }
    Vec3 PumpPosition() const override { return {-5, 0, 0}; }
};

// `bought` answers IsActive and `moveAI` is the claim. The fill runs from 0 to 1, where 1 needs no
// more air.
struct FakeTrampoline : Trackable, IAITrampoline
{
    Vec3 at;
    float fill = 0;
    bool bought = true;
    bool moveAI = false;
    int asked = 0;

    explicit FakeTrampoline(Vec3 p) : at(p) {}
    bool IsMoveAI() const override { return moveAI; }
    float GetPrecentInflate() const override { return fill; }
    // Asking for the position also claims the trampoline, so a tree must ask only for the one it
    // has chosen. `asked` shows whether it asked again.
    Vec3 GetPosition() override
    {
        ++asked;
        moveAI = true;
        return at;
    }
    bool IsActive() const override { return bought; }
};

// Must equal what FakePump::PumpPosition returns, since the tests compare recorded moves with it.
const Vec3 PumpSpot{-5, 0, 0};

class WorkerAITest : public ::testing::Test
{
protected:
    platform::LogCapture log;
    FakeWorker worker;
    FakePump pump;
    // The list and the tests keep pointers to the elements. Appending to a deque leaves existing
    // elements in place, where a vector could move them.
    std::deque<FakeTrampoline> parks; // stable addresses
    std::shared_ptr<TrampolineList> list = std::make_shared<TrampolineList>();

    // The position comes from the size before the new element is added: the first stands at x =
    // 10, the second at 20. Distinct spots let a recorded move identify its trampoline.
    FakeTrampoline& Add(float fill, bool bought, bool moveAI)
    {
        FakeTrampoline& t = parks.emplace_back(Vec3{static_cast<float>(parks.size() + 1) * 10, 0, 0});
        t.fill = fill;
        t.bought = bought;
        t.moveAI = moveAI;
        list->push_back(&t);
        return t;
    }
    // Trees made here share one list object, so trampolines added or cleared later are seen by
    // them too.
    WorkerAI Tree() { return WorkerAI(&worker, &pump, list); }
    BehaviorTree::NodeState RootState(const WorkerAI& ai) const { return ai.Root()->State(); }
};

using BehaviorTree::NodeState;
} // namespace

TEST_F(WorkerAITest, AFullWorkerPicksTheFirstFreeTrampolineThenAnyBoughtOneThatNeedsAir)
{
    struct Case
    {
        std::string name;
        std::vector<std::array<float, 3>> parks; // fill, bought, claimed
        int chosen;                              // index, or -1 for none
    };
    // The first pass takes bought, unclaimed trampolines that need air, and the second ignores the
    // claim. List order decides, not emptiness: with all claimed, 0.3 at index 1 wins over 0.1 at
    // index 2. A locked one is skipped in both passes. Comparing NaN with a number by less-than is
    // false, so that fill never counts as needing air.
    const std::vector<Case> cases = {
        {"full, claimed, free: the free one", {{1, 1, 0}, {0.5f, 1, 1}, {0, 1, 0}}, 2},
        {"locked, claimed: the claimed one, second pass", {{0, 0, 0}, {0.2f, 1, 1}}, 1},
        {"all claimed: the first one that needs air", {{1, 1, 1}, {0.3f, 1, 1}, {0.1f, 1, 1}}, 1},
        {"a NaN fill is never chosen", {{NAN, 1, 0}, {0.9f, 1, 0}}, 1},
        {"every bought one full", {{1, 1, 0}, {0, 0, 0}}, -1},
        {"none bought", {{0, 0, 0}, {0.5f, 0, 1}}, -1},
        {"no trampolines", {}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The list points into `parks`, so both are emptied together before the next row is built.
        parks.clear();
        list->clear();
        worker.moves.clear();
        worker.air = 1;
        for (const auto& p : c.parks)
            Add(p[0], p[1] != 0, p[2] != 0);
        WorkerAI ai = Tree();
        // The capture lives as long as the fixture, so it is emptied here to let each row count
        // only the failures of its own ticks.
        platform::Log::Clear();

        for (int tick = 0; tick < 3; ++tick)
            ai.Tick();

        if (c.chosen < 0)
        {
            EXPECT_TRUE(worker.moves.empty());
            EXPECT_EQ(log.CountOf("fail"), 3) << "once per tick";
            EXPECT_EQ(RootState(ai), NodeState::FAILURE);
            EXPECT_EQ(ai.StoredTrampoline(), nullptr);
            // The index is -1 here and must not reach the cast below.
            continue;
        }
        FakeTrampoline& t = parks[static_cast<size_t>(c.chosen)];
        ASSERT_EQ(worker.moves.size(), 1u) << "later ticks keep the destination";
        EXPECT_EQ(worker.moves[0], t.at);
        EXPECT_EQ(t.asked, 1);
        EXPECT_TRUE(t.moveAI);
        EXPECT_EQ(ai.StoredTrampoline(), &t);
        EXPECT_EQ(log.CountOf("fail"), 0);
        // The pump is not reset between rows, so this covers the earlier rows as well.
        EXPECT_EQ(pump.raised, 0) << "a full worker never heads for the pump";
    }
}

TEST_F(WorkerAITest, TwoWorkersSpreadOverUnclaimedTrampolines)
{
    FakeTrampoline& a = Add(0, true, false);
    FakeTrampoline& b = Add(0, true, false);
    FakeWorker other;
    other.air = worker.air = 1;
    WorkerAI first = Tree();
    WorkerAI second(&other, &pump, list);
    // The order matters: the first tick claims `a` by asking for its position, and the second
    // worker then finds `b` as the first unclaimed one.
    first.Tick();
    second.Tick();
    EXPECT_EQ(first.StoredTrampoline(), &a);
    EXPECT_EQ(second.StoredTrampoline(), &b);
}

TEST_F(WorkerAITest, OneCyclePumpTrampolineAndBack)
{
    FakeTrampoline& a = Add(0.5f, true, false);
    FakeTrampoline& b = Add(0.5f, true, false);
    WorkerAI ai = Tree();

    // Empty: to the pump, the destination and the pump's flag refreshed every tick.
    for (int tick = 0; tick < 3; ++tick)
        ai.Tick();
    EXPECT_EQ(worker.moves, std::vector<Vec3>(3, PumpSpot));
    EXPECT_EQ(pump.raised, 3);
    EXPECT_EQ(RootState(ai), NodeState::RUNNING);

    // Filling at the pump: nothing moves, even when the air never reaches exactly 1.
    worker.pump = true;
    worker.moves.clear();
    // Only an air of exactly 1 counts as full, so 0.9999 still leaves the worker filling with its
    // pump state kept.
    for (float air : {0.3f, 0.99f, 0.9999f})
    {
        worker.air = air;
        ai.Tick();
        EXPECT_EQ(RootState(ai), NodeState::SUCCESS);
    }
    EXPECT_TRUE(worker.moves.empty());
    EXPECT_TRUE(worker.pump);

    // Full: the pump state is dropped and a trampoline chosen in the same tick.
    worker.air = 1;
    ai.Tick();
    EXPECT_FALSE(worker.pump);
    ASSERT_EQ(worker.moves, std::vector<Vec3>{a.at});
    EXPECT_EQ(RootState(ai), NodeState::SUCCESS);

    // On the way and on the trampoline: running, no new destination.
    ai.Tick();
    worker.trampoline = true;
    worker.air = 0.4f;
    ai.Tick();
    EXPECT_EQ(RootState(ai), NodeState::RUNNING);
    EXPECT_EQ(worker.moves.size(), 1u);
    EXPECT_EQ(a.asked, 1);

    // The trampoline fills while the worker still has air: on to the next one.
    worker.trampoline = false;
    a.fill = 1;
    // An air of 0.4 is enough to go on to another trampoline; only an empty worker returns to the
    // pump.
    ai.Tick();
    EXPECT_EQ(ai.StoredTrampoline(), &b);
    EXPECT_EQ(worker.moves.back(), b.at);

    // Emptied while still standing on it: back to the pump in the same tick, the trampoline
    // forgotten.
    worker.trampoline = true;
    worker.air = 0;
    // `b` still needs air at 0.5, but an empty worker cannot help it, so the empty check wins over
    // the stored target.
    ai.Tick();
    EXPECT_EQ(worker.moves.back(), PumpSpot);
    EXPECT_EQ(ai.StoredTrampoline(), nullptr);
    EXPECT_EQ(log.CountOf("fail"), 0);
}

TEST_F(WorkerAITest, AFullWorkerAtThePumpWithNothingToFillStaysAndFailsEachTick)
{
    Add(1, true, false);
    WorkerAI ai = Tree();
    worker.pump = true;
    worker.air = 1;
    // The first tick drops the pump state. The later ones still find a full worker without a
    // target, so each searches again and logs one failure, four in all.
    for (int tick = 0; tick < 4; ++tick)
        ai.Tick();
    EXPECT_FALSE(worker.pump) << "dropped by the first tick";
    EXPECT_TRUE(worker.moves.empty());
    EXPECT_EQ(log.CountOf("fail"), 4);

    parks[0].fill = 0.8f; // visitors used it up
    // No event is needed: the search repeats on every tick, so a fill below 1 is noticed on the
    // next one.
    ai.Tick();
    EXPECT_EQ(worker.moves, std::vector<Vec3>{parks[0].at});
}
