// Workers on a small yard: the spawner's cap, a worker's run animation and speed, and one worker's
// whole cycle through the real pump and trampoline.
#include "WorkersFixture.hpp"

#include "characters/CharacterAnimation.hpp"
#include "characters/SettingsCharacter.hpp"
#include "platform/animation/Animator.hpp"
#include "platform/navigation/NavMeshAgent.hpp"
#include "visitors/CharacterMovement.hpp"
#include "workers/WorkerAI.hpp"
#include "workers/WorkerStats.hpp"

using namespace workers_test;

namespace
{
const int HashRun = Animator::StringToHash("isRun");
using State = BaseCharacterController::StateAction;

// Reads the flag that drives the animation, not the movement, so the tests can compare the two.
bool Running(const Worker& w)
{
    return w.characterAnimation->animator->GetBool(HashRun);
}
} // namespace

TEST_F(WorkersTest, TheSpawnerStopsAtItsMaximum)
{
    LoadYard();
    struct Case
    {
        int max;
        int calls;
        int workers;
    };
    // Cumulative: the spawner keeps the workers of the earlier rows.
    for (const Case& c : {Case{0, 1, 0}, Case{2, 3, 2}, Case{2, 1, 2}})
    {
        SCOPED_TRACE("max " + std::to_string(c.max));
        // The hire counter is cumulative, so each row compares its growth with that of the list: 2
        // - 0 in the second row, 2 - 2 in the third. A refused call must not count as a hire.
        const int hiredBefore = engine.Service<WorkerStats>().workersHired;
        const int before = static_cast<int>(Spawner().workers.size());
        Spawner().maxCountWorker = c.max;
        for (int i = 0; i < c.calls; ++i)
            Spawner().CreateNewWorker();
        EXPECT_EQ(static_cast<int>(Spawner().workers.size()), c.workers);
        EXPECT_EQ(WorkerObjects(), c.workers) << "nothing cloned beyond the maximum";
        EXPECT_EQ(engine.Service<WorkerStats>().workersHired - hiredBefore, c.workers - before);
    }

    Worker& w = *Spawner().workers[0];
    EXPECT_LT((w.transform().Position() - Vec3(0, 0, -4)).Length(), 1e-3f)
        << "at the spawn spot, on the mesh";
    EXPECT_EQ(w.transform().Rotation(), Quat::Identity());
    EXPECT_EQ(w.transform().Parent(), nullptr);
    EXPECT_TRUE(w.IsActive());
    ASSERT_TRUE(w.workerAI);
    // Stops the test before index 0 is read from an empty list.
    ASSERT_EQ(Spawner().trampolinesAI->size(), 1u);
    // The cast gives the address of the interface part, which can differ from that of the whole
    // controller when a class has several bases.
    EXPECT_EQ((*Spawner().trampolinesAI)[0].Get(), static_cast<IAITrampoline*>(&Trampoline()));
}

TEST_F(WorkersTest, AWorkerIdlesUntilItHasATreeThenRunsWhileItWalks)
{
    LoadYard();
    // A clone that no spawner has given a tree stands still and never thinks.
    GameObject* loose =
        Instantiate(scene(), Spawner().workerTemplate.Get(), Vec3(2, 0, -4), Quat::Identity());
    ASSERT_NE(loose, nullptr);
    Worker& idle = *loose->GetComponent<Worker>();
    // Thirty frames are 0.6 seconds, many chances for a tree to act if the clone had one.
    Frames(30);
    EXPECT_FALSE(idle.IsActive());
    EXPECT_FALSE(idle.characterMovement->navMeshAgent->HasDestination());
    // Has to be checked before the spawner makes a worker, since that worker's first tick raises
    // the same flag.
    EXPECT_FALSE(Pump().IsActive()) << "only a thinking worker raises the pump's flag";

    Spawner().CreateNewWorker();
    Worker& w = *Spawner().workers[0];
    Frames(1);
    EXPECT_TRUE(Pump().IsActive());
    ASSERT_TRUE(RunUntil([&] { return w.characterMovement->CurrentSpeed() > 0; }, 2));
    // One more frame lets the animation pick up the new speed, whichever of the two is updated
    // first within a frame.
    Frames(1);
    EXPECT_TRUE(Running(w)) << "walking to the pump";
    ASSERT_TRUE(RunUntil([&] { return w.isStatePump(); }, 10)) << "never reached the pump zone";
    // The worker enters the pump zone while still walking, so its stop is awaited separately.
    ASSERT_TRUE(RunUntil([&] { return !(w.characterMovement->CurrentSpeed() > 0); }, 2));
    Frames(2);
    EXPECT_FALSE(Running(w)) << "standing at the pump";
}

TEST_F(WorkersTest, ASpeedUpgradeReachesEveryWorkerAndKeepsItsSlowDown)
{
    LoadYard();
    // With an empty list the call must simply do nothing.
    Spawner().UpdateSpeedWorkers(); // nobody to update
    Spawner().CreateNewWorker();
    Spawner().CreateNewWorker();
    Frames(1);
    Worker& slow = *Spawner().workers[0];
    Worker& fast = *Spawner().workers[1];
    SettingsCharacter& settings = *slow.settingsCharacter;
    ASSERT_EQ(&settings, fast.settingsCharacter.get()) << "clones share the settings asset";
    // Read from the asset and not written as a number, so the test holds when the designed speed
    // changes.
    const float designed = settings.Speed();
    EXPECT_FLOAT_EQ(fast.characterMovement->navMeshAgent->speed, designed);

    slow.characterMovement->SetSpeedModifier(0.5f);
    // One change is enough for both workers because they share the settings object.
    // UpdateSpeedWorkers then carries it to their agents.
    settings.SetSpeed(designed + 0.2f);
    Spawner().UpdateSpeedWorkers();
    // The modifier multiplies the new speed and is not reset by the upgrade: a designed speed of 2
    // would give 0.5 * 2.2 = 1.1 here and 2.2 for the other worker.
    EXPECT_FLOAT_EQ(slow.characterMovement->navMeshAgent->speed, 0.5f * (designed + 0.2f));
    EXPECT_FLOAT_EQ(fast.characterMovement->navMeshAgent->speed, designed + 0.2f);
}

TEST_F(WorkersTest, OneWorkerFillsAtThePumpEmptiesIntoTheTrampolineAndGoesBack)
{
    LoadYard(20);
    Spawner().CreateNewWorker();
    Worker& w = *Spawner().workers[0];

    ASSERT_TRUE(RunUntil([&] { return w.isStatePump(); }, 10)) << "never reached the pump zone";
    // The comparison is exact because the tree treats only 1 as full, so the air has to end on
    // that very value.
    ASSERT_TRUE(RunUntil([&] { return w.GetPrecentInflate() == 1.0f; }, 10)) << "never filled up";
    EXPECT_EQ(w.workerAI->StoredTrampoline(), nullptr);
    // RunUntil stopped on the frame that filled the worker, before the tree had acted on it. A
    // single frame is then enough to choose and claim the trampoline.
    Frames(1);
    EXPECT_EQ(w.workerAI->StoredTrampoline(), static_cast<IAITrampoline*>(&Trampoline()));
    EXPECT_TRUE(Trampoline().IsMoveAI());

    ASSERT_TRUE(RunUntil([&] { return w.isStateTrampoline(); }, 10)) << "never reached the trampoline";
    ASSERT_TRUE(RunUntil([&] { return w.GetPrecentInflate() == 0.0f; }, 10)) << "never emptied";
    // The trampoline holds 20 units, so one load is about 10 and two loads fill it. The tolerance
    // allows for air moving in steps.
    EXPECT_NEAR(TrampolineAir().GetPrecent(), 0.5f, 0.05f) << "a worker's load is half this trampoline";
    Frames(1);
    EXPECT_EQ(w.workerAI->StoredTrampoline(), nullptr) << "forgotten on the way back";

    // The second load fills it.
    ASSERT_TRUE(RunUntil([&] { return w.isStatePump(); }, 10)) << "never went back to the pump";
    // The 30 seconds cover filling up again, the walk and the second emptying.
    ASSERT_TRUE(RunUntil([&] { return TrampolineAir().GetPrecent() == 1.0f; }, 30)) << "never filled it";
    // Read as soon as the trampoline is full. A worker that filled up again after that would find
    // nothing to fill and log a failure on each tick.
    EXPECT_EQ(log.CountOf("fail"), 0);
}
