// A trampoline's air: transfer ticks, the exact full snap, the fill-complete check, deflation and
// the landing dip.
#include "ParkFixture.hpp"

#include <algorithm>

namespace park_test
{
namespace
{
// The bed's weight after every frame.
struct WeightProbe : Component
{
    // Filled in by the fixture's constructor. The hook below reads through it without a check, so
    // it must be set before the first frame runs.
    SkinnedMeshRenderer* mesh = nullptr;
    std::vector<float> weights;
    void onLateFrame() override { weights.push_back(mesh->GetBlendShapeWeight(0)); }
    // Needs at least one recorded frame, because it dereferences what max_element returns. The
    // tests call it after SettledWeight, which has stepped thirty.
    float Max() const { return *std::max_element(weights.begin(), weights.end()); }
};

class TrampolineInflateTest : public ParkTest
{
protected:
    TrampolineInflateTest()
    {
        rig.inflate->durationPump = 0; // a tick inside the start and every frame after
        Open(rig, queue);
        // Set after Open, so a test starts from zero air whatever Open did to the field.
        rig.inflate->currentCapacity = 0;
        probe.mesh = rig.mesh;
    }

    // The bed's weight once every tween on it has run out.
    float SettledWeight()
    {
        // Thirty frames have to outlast the longest tween a test leaves on the bed, or the weight
        // would be read halfway.
        Frames(30);
        return rig.Weight();
    }

    TrampolineRig rig = MakeTrampoline();
    FakeQueue& queue = Queue();
    WeightProbe& probe = Make("Probe").AddComponent<WeightProbe>();
};

TEST_F(TrampolineInflateTest, ATickAddsExactlyWhatTheCharacterGaveAndTweensTheBedToShowIt)
{
    FakeInflate& air = Air();
    air.air = 3;
    air.perTake = 1;
    // The first tick runs inside ActivatePump, so the offer and the new capacity can be checked
    // without stepping a frame.
    RoutineHandle handle = rig.inflate->ActivatePump(air);
    EXPECT_EQ(air.offered, std::vector<float>{0.25f});
    EXPECT_FLOAT_EQ(rig.inflate->currentCapacity, 1);
    // Stopped at once: with a zero pump interval, the two units still in the character would drain
    // during the frames that SettledWeight steps.
    rig.inflate->StopPump(handle);
    // The weight runs opposite to the air: 1 of 10 units is a tenth full, which leaves the shape
    // at 100 - 10 = 90.
    EXPECT_FLOAT_EQ(SettledWeight(), 90);

    // Little air left: only that is added.
    air.air = 0.4f;
    handle = rig.inflate->ActivatePump(air);
    rig.inflate->StopPump(handle);
    EXPECT_FLOAT_EQ(rig.inflate->currentCapacity, 1.4f);
    EXPECT_FLOAT_EQ(rig.inflate->GetPrecent(), 0.14f);
    EXPECT_FLOAT_EQ(SettledWeight(), 86);
    EXPECT_EQ(queue.asked, 0); // never full: the jumps stay closed
}

TEST_F(TrampolineInflateTest, ATickLandingWithinATenthOfFullMakesItExactlyFullWobblesAndOpensIt)
{
    rig.inflate->currentCapacity = 9.85f;
    rig.mesh->SetBlendShapeWeight(0, 1.5f);
    FakeInflate& air = Air();
    // 9.85 + 0.06 = 9.91 is less than 0.1 short of 10, so the tick stores the capacity itself.
    // That is why the checks below compare exactly.
    air.air = air.perTake = 0.06f;
    rig.inflate->ActivatePump(air);
    EXPECT_EQ(rig.inflate->currentCapacity, rig.inflate->capacity);
    EXPECT_EQ(rig.inflate->GetPrecent(), 1.0f);

    EXPECT_EQ(SettledWeight(), 0.0f);
    EXPECT_NEAR(probe.Max(), 50, 2); // the wobble, above the settled bed
    EXPECT_EQ(rig.controller->currentCountJump, rig.controller->countJump);
    EXPECT_EQ(queue.asked, 1);
}

TEST_F(TrampolineInflateTest, TwoCharactersFillingTogetherCompleteTheFillOnceAndStopTakingAtFull)
{
    rig.inflate->currentCapacity = 8;
    FakeInflate& first = Air("First");
    FakeInflate& second = Air("Second");
    for (FakeInflate* a : {&first, &second})
    {
        a->air = 5;
        a->perTake = 0.5f;
    }
    rig.inflate->ActivatePump(first);
    rig.inflate->ActivatePump(second);
    // Each start has ticked once: 8 + 0.5 + 0.5 = 9. The next frame adds 0.5 twice more and lands
    // on 10.
    EXPECT_FLOAT_EQ(rig.inflate->currentCapacity, 9);
    Frames(1); // both tick again: full
    EXPECT_EQ(rig.inflate->currentCapacity, 10.0f);

    EXPECT_EQ(SettledWeight(), 0.0f);
    EXPECT_EQ(queue.asked, 1); // one completed fill: the earlier tweens were replaced
    // Both routines met the full trampoline at their next tick and took nothing more.
    EXPECT_EQ(first.offered.size(), 2u);
    EXPECT_EQ(second.offered.size(), 2u);
    EXPECT_EQ(first.air, 4.0f);
    EXPECT_EQ(second.air, 4.0f);
}

TEST_F(TrampolineInflateTest, AnEmptyCharacterEndsItsTransferAndLeavesTheRunningFillTweenAlone)
{
    rig.inflate->currentCapacity = 5;
    FakeInflate& full = Air("Full");
    full.air = 1;
    RoutineHandle handle = rig.inflate->ActivatePump(full);
    rig.inflate->StopPump(handle);
    // Remembered to show that the empty character's tick leaves this very tween in place: a
    // transfer of nothing must not start another.
    const TweenHandle fill = rig.inflate->currentTween;
    ASSERT_TRUE(tweens().IsActive(fill));

    FakeInflate& empty = Air("Empty");
    rig.inflate->ActivatePump(empty);
    Frames(3);
    // Asked once, it gave nothing, and its routine ended instead of asking again in the three
    // frames.
    EXPECT_EQ(empty.offered.size(), 1u);
    EXPECT_EQ(rig.inflate->currentTween, fill);
    EXPECT_FLOAT_EQ(rig.inflate->currentCapacity, 6);
    EXPECT_FLOAT_EQ(SettledWeight(), 40);
}

TEST_F(TrampolineInflateTest, AFullTrampolineEndsARoutineWithoutTakingAir)
{
    rig.inflate->currentCapacity = 10;
    FakeInflate& air = Air();
    air.air = 5;
    rig.inflate->ActivatePump(air);
    Frames(3);
    // Fullness is checked before the character is asked. A bed that is full already does not
    // complete a fill either, so the queue is left alone.
    EXPECT_TRUE(air.offered.empty());
    EXPECT_EQ(queue.asked, 0);
}

TEST_F(TrampolineInflateTest, DeflatingEmptiesAtOnceAndALandingOnTheEmptyBedChangesNothing)
{
    rig.inflate->currentCapacity = 10;
    rig.mesh->SetBlendShapeWeight(0, 0);
    rig.inflate->DeflateTrampoline();
    // The air is gone in the call itself, while the bed still needs its tween to reach 100.
    EXPECT_EQ(rig.inflate->currentCapacity, 0.0f);
    const TweenHandle deflation = rig.inflate->currentTween;

    rig.inflate->StartAnimJumping();
    EXPECT_EQ(rig.inflate->currentTween, deflation);
    EXPECT_TRUE(tweens().IsActive(deflation));
    EXPECT_EQ(SettledWeight(), 100.0f);
}

TEST_F(TrampolineInflateTest, ALandingOnAFullBedDipsAndIsNotKeptAsTheCurrentTween)
{
    rig.inflate->currentCapacity = 10;
    rig.mesh->SetBlendShapeWeight(0, 0);
    // A tween whose setter does nothing: it can be seen to be replaced, yet it cannot disturb the
    // weights the probe records.
    rig.inflate->currentTween = tweens().To([] { return 0.0f; }, [](float) {}, 1, 5).Play();
    const TweenHandle replaced = rig.inflate->currentTween;

    rig.inflate->StartAnimJumping();
    EXPECT_FALSE(tweens().IsActive(replaced));
    EXPECT_FALSE(rig.inflate->currentTween.IsSet());
    EXPECT_EQ(SettledWeight(), 0.0f);
    EXPECT_NEAR(probe.Max(), 10, 1);
}

TEST_F(TrampolineInflateTest, OnlyABoughtTrampolineOffersItsAirTransferToCharactersStandingOnIt)
{
    rig.object->transform().SetLocalScale(rig.controller->defaultScale);
    auto& volume = rig.object->AddComponent<BoxCollider>();
    volume.SetSize({2, 1, 2});
    volume.SetTrigger(true);
    rig.inflate->IsActive = false;
    TestCharacter& character = Character("Player", 3);

    Frames(5);
    EXPECT_EQ(character.stateAction, BaseCharacterController::StateAction::none);
    EXPECT_TRUE(character.movement.empty());

    // The character has been standing there all along, so the offer must not depend on a fresh
    // entry into the volume.
    rig.inflate->IsActive = true;
    Frames(2);
    EXPECT_EQ(character.stateAction, BaseCharacterController::StateAction::trampoline);
    EXPECT_EQ(character.movement, std::vector<bool>{false});
}
} // namespace
} // namespace park_test
