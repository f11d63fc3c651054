// The character controller: its movement step, what it does with each fill report, and the pump
// and trampoline transfers from the first call to the end of the visit.
#include "CharacterFixture.hpp"

#include "platform/physics/Physics.hpp"

namespace characters_test
{
namespace
{
using State = BaseCharacterController::StateAction;

class CharacterController : public CharacterTest
{
protected:
    bool Inflating(const Character& c) const
    {
        return c.animator->GetCurrentStateInfo(0).IsName("Inflating");
    }
};

TEST_F(CharacterController, OnCreationWiresTheCompanions)
{
    Character c = MakeCharacter();
    EXPECT_EQ(c.movement->SettingsCharacter(), settings);
    // The references run both ways: the controller finds its movement, animation and inflate
    // companions, and the inflate companion knows its controller.
    EXPECT_EQ(c.inflate->controller, c.controller);
    EXPECT_EQ(c.controller->baseCharacterMovement.Get(), c.movement);
    EXPECT_EQ(c.controller->characterAnimation.Get(), c.animation);
    EXPECT_EQ(c.controller->inflateController.Get(), c.inflate);
    EXPECT_EQ(c.controller->stateAction, State::none);
    EXPECT_FALSE(c.controller->IsActive());
}

TEST_F(CharacterController, MovesEveryPhysicsStepOnlyWhileActive)
{
    Character c = MakeCharacter();
    Frames(5); // 5 physics steps of 0.02 s
    EXPECT_EQ(c.controller->moves, 0);
    c.controller->SetIsActive(true);
    Frames(5);
    EXPECT_EQ(c.controller->moves, 5);
    c.controller->SetIsActive(false);
    // Moves stay at 5, because these three physics steps fall after the controller was switched
    // off.
    Frames(3);
    EXPECT_EQ(c.controller->moves, 5);
}

TEST_F(CharacterController, AFillReportSetsSpeedCameraAndTheClampedInflatedParameter)
{
    Character c = MakeCharacter();
    struct Case
    {
        float fill, modifier, inflated;
    };
    const Case cases[] = {
        {0, 1, 0}, {1, 0.5f, 1}, {0.375f, 0.8125f, 0.375f}, {1.3f, 0.35f, 1}, {-0.2f, 1.1f, 0}};
    for (const Case& k : cases)
    {
        c.controller->SetSpeedModifier(k.fill);
        c.controller->SetInflatedAnimation(k.fill);
        EXPECT_FLOAT_EQ(c.movement->speedModifier, k.modifier) << k.fill;
        EXPECT_FLOAT_EQ(c.animator->GetFloat(HashInflated), k.inflated) << k.fill;
        // The camera gets the fill as reported, so 1.3 and -0.2 arrive unclamped.
        EXPECT_FLOAT_EQ(c.controller->cameraOffsets.back(), k.fill);
    }
}

TEST_F(CharacterController, APumpVisitStepsOntoThePointWaitsForInflatingAndEndsOnTheFirstMove)
{
    Character c = MakeCharacter();
    PumpController& pump = MakePump(0.09f, 0.5f);
    GameObject& spot = Make("Spot");
    spot.transform().SetPositionAndRotation({2, 0, 3}, Quat::Euler(0, 90, 0));
    Frames(1);

    // The state changes and movement stops inside this call, while the step onto the point and the
    // turn take the following frames.
    c.controller->ActivatePump(spot.transform(), pump);
    EXPECT_EQ(c.controller->stateAction, State::pump);
    EXPECT_EQ(c.movement->activations, std::vector<bool>{false});
    // The target is taken now: moving the spot afterwards changes nothing.
    spot.transform().SetPosition({9, 0, 9});

    // Half a second is enough to reach the pose read at the call, (2, 0, 3) facing 90 degrees, and
    // not the spot's later place.
    Seconds(0.5f);
    EXPECT_TRUE(NearlyEqual(c.object->transform().Position(), Vec3(2, 0, 3)));
    EXPECT_TRUE(SameRotation(c.object->transform().Rotation(), Quat::Euler(0, 90, 0)));
    EXPECT_TRUE(c.animator->GetBool(HashPump));
    EXPECT_FALSE(c.animator->GetBool(HashRun));

    // No air and no movement until the animator shows "Inflating".
    const int wait = FramesUntil([&] { return Inflating(c); });
    // A result above 1 means the state was still some frames away, so the checks above belong to
    // the waiting phase.
    ASSERT_GT(wait, 1);
    EXPECT_TRUE(pump.IsActive());
    // Movement is handed back in the same step that starts the pump, before the first tick. From
    // here on nothing holds the character; the visit lasts as long as its speed stays 0.
    EXPECT_EQ(c.movement->activations, (std::vector<bool>{false, true}));
    EXPECT_TRUE(c.inflate->inflates.empty());

    // Standing still, it keeps being pumped well past full.
    Seconds(2);
    // The total stops at 1 while the ticks go on, so the number of inflate calls, not the total,
    // shows that the visit is still running.
    EXPECT_EQ(c.inflate->total, 1);
    EXPECT_GE(c.inflate->inflates.size(), 15u);
    EXPECT_EQ(c.controller->stateAction, State::pump);

    // One frame with speed is enough: the state, the animator flag and the pump are all reset
    // within it.
    c.movement->speed = 0.3f;
    Frames(1);
    EXPECT_EQ(c.controller->stateAction, State::none);
    EXPECT_FALSE(c.animator->GetBool(HashPump));
    EXPECT_FALSE(pump.IsActive());
    // Taken after the end of the visit; another second must add no tick, which shows that the
    // routine stopped and not only that the state changed.
    const size_t ticks = c.inflate->inflates.size();
    Seconds(1);
    EXPECT_EQ(c.inflate->inflates.size(), ticks);
    EXPECT_TRUE(c.controller->pumpRoutine.IsSet()); // kept, not cleared
    EXPECT_FALSE(engine.Routines().IsRunning(c.controller->pumpRoutine));
}

TEST_F(CharacterController, LeavingThePumpBeforeTheFirstTickGainsNothing)
{
    Character c = MakeCharacter();
    PumpController& pump = MakePump(1.0f, 0.5f);
    GameObject& spot = Make("Spot");
    Frames(1);
    c.controller->ActivatePump(spot.transform(), pump);
    ASSERT_GT(FramesUntil([&] { return pump.IsActive(); }), 0);
    // The pump is already active, but half a second is still short of its first tick, so leaving
    // now must bring no air even after two more seconds.
    Seconds(0.5f);
    c.movement->speed = 1;
    Seconds(2);
    EXPECT_TRUE(c.inflate->inflates.empty());
    EXPECT_EQ(c.controller->stateAction, State::none);
}

TEST_F(CharacterController, AnInactiveCharacterIsStillPumped)
{
    Character c = MakeCharacter();
    PumpController& pump = MakePump(0, 0.25f);
    GameObject& spot = Make("Spot");
    Frames(1);
    c.controller->ActivatePump(spot.transform(), pump);
    // SetIsActive is never called here: being active governs the movement steps, and the transfer
    // runs without it.
    Seconds(2);
    EXPECT_FALSE(c.controller->IsActive());
    EXPECT_EQ(c.controller->moves, 0);
    EXPECT_FALSE(c.inflate->inflates.empty());
}

TEST_F(CharacterController, TheTrampolineTransferRefusesAFullTrampolineAnEmptyCharacterAndASecondVisit)
{
    struct Case
    {
        const char* what;
        float trampolineAir, characterAir;
        State state;
    };
    // Each case trips one guard and leaves the others satisfied: the first trampoline already
    // holds 8 of 8, the second character has no air, and the third has both air and room but is in
    // a visit already.
    const Case cases[] = {
        {"full trampoline", 8, 1, State::none},
        {"empty character", 0, 0, State::none},
        {"already on a trampoline", 0, 1, State::trampoline},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        Character c = MakeCharacter(k.what);
        TrampolineInflate& t = MakeTrampoline(0, 0.4f, 8, k.trampolineAir);
        c.inflate->total = k.characterAir;
        c.controller->stateAction = k.state;
        // A refused call must not leave even a turn tween behind. The count is compared with the
        // one before the call, not with zero, so tweens from elsewhere do not matter.
        const size_t tweensBefore = tweens().ActiveCount();

        c.controller->ActivatePump(t.transform(), t);
        Seconds(1);
        // Refusing keeps the state as it was, which in the last case is trampoline and not none.
        EXPECT_EQ(c.controller->stateAction, k.state);
        EXPECT_TRUE(c.movement->activations.empty());
        EXPECT_EQ(tweens().ActiveCount(), tweensBefore);
        EXPECT_TRUE(SameRotation(c.object->transform().Rotation(), Quat::Identity()));
        EXPECT_TRUE(c.inflate->offers.empty());
    }
}

TEST_F(CharacterController, ATrampolineVisitTurnsToThePointAndDrawsAirAfterInflating)
{
    Character c = MakeCharacter();
    c.inflate->total = 1;
    TrampolineInflate& t = MakeTrampoline(0.09f, 0.4f, 8, 0, {5, 0, 0});
    Frames(1);

    c.controller->ActivatePump(t.transform(), t);
    EXPECT_EQ(c.controller->stateAction, State::trampoline);
    EXPECT_EQ(c.movement->activations, std::vector<bool>{false});
    Seconds(0.5f);
    // The trampoline lies at (5, 0, 0), so a character that has turned to it looks along +X.
    EXPECT_TRUE(NearlyEqual(c.object->transform().Forward(), Vec3(1, 0, 0)));
    EXPECT_TRUE(c.animator->GetBool(HashPump));
    EXPECT_TRUE(c.inflate->offers.empty());

    ASSERT_GT(FramesUntil([&] { return Inflating(c); }), 1);
    EXPECT_EQ(c.movement->activations, (std::vector<bool>{false, true}));
    Seconds(0.5f);
    ASSERT_FALSE(c.inflate->offers.empty());
    EXPECT_EQ(c.inflate->offers.front(), 0.4f);
    // Each offer of 0.4 puts 0.8 into the trampoline, twice the amount: two offers give 1.6. The
    // tolerance covers the rounding of repeated float sums.
    EXPECT_NEAR(t.currentCapacity, 0.8f * c.inflate->offers.size(), 1e-4f);
    EXPECT_EQ(c.controller->stateAction, State::trampoline);
}

TEST_F(CharacterController, ATrampolineVisitEndsOnMovementAFullTrampolineOrAnEmptyCharacter)
{
    struct Case
    {
        const char* what;
        float capacity, characterAir;
        bool moveAfterStart;
    };
    // Capacity 100 keeps filling out of the way in the two cases that test another ending. In the
    // last one the character's 0.25 is less than the 0.4 offered at a time, and its total must end
    // at exactly 0, not below.
    const Case cases[] = {
        {"the character moves", 100, 1, true},
        {"the trampoline fills", 2, 1, false},
        {"the character empties", 100, 0.25f, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        Character c = MakeCharacter(k.what);
        c.inflate->total = k.characterAir;
        TrampolineInflate& t = MakeTrampoline(0.05f, 0.4f, k.capacity);
        Frames(1);
        c.controller->ActivatePump(t.transform(), t);
        // Movement begins only after the first offer, so it ends a transfer in progress and not
        // the wait for Inflating.
        ASSERT_GT(FramesUntil([&] { return !c.inflate->offers.empty(); }), 0);
        if (k.moveAfterStart)
            c.movement->speed = 0.5f;

        ASSERT_GT(FramesUntil([&] { return c.controller->stateAction == State::none; }, 100), 0);
        EXPECT_FALSE(c.animator->GetBool(HashPump));
        EXPECT_FALSE(engine.Routines().IsRunning(c.controller->trampolineRoutine));
        // Both values are taken once the visit is over; another second must change neither.
        const size_t offers = c.inflate->offers.size();
        const float air = t.currentCapacity;
        Seconds(1);
        EXPECT_EQ(c.inflate->offers.size(), offers);
        EXPECT_EQ(t.currentCapacity, air);
        if (k.capacity == 2)
        {
            EXPECT_EQ(t.GetPrecent(), 1.0f);
        }
        if (k.characterAir == 0.25f)
        {
            EXPECT_EQ(c.inflate->total, 0.0f);
        }
    }
}

// A trampoline's volume offers the transfer every physics step; the guard decides.
class CharacterOnTrampoline : public CharacterController
{
protected:
    CharacterOnTrampoline()
    {
        c = MakeCharacter();
        Rigidbody& body = c.object->AddComponent<Rigidbody>();
        body.useGravity = false;
        c.object->AddComponent<SphereCollider>().SetRadius(0.4f);
        trampoline = &MakeTrampoline(0.05f, 0.4f, 100, 0, {0, 0, 0.5f});
        BoxCollider& volume = trampoline->gameObject().AddComponent<BoxCollider>();
        volume.SetTrigger(true);
        // Around the trampoline at z 0.5 this box reaches from z -1.5 to 2.5, so the origin lies
        // inside and the overlap needs no movement to begin.
        volume.SetSize({4, 2, 4});
    }

    Character c;
    TrampolineInflate* trampoline = nullptr;
};

TEST_F(CharacterOnTrampoline, WithoutAirNothingHappensStepAfterStep)
{
    // The overlap lasts for the whole second, so the refusal is repeated at each step and must
    // never stop or turn the character.
    Seconds(1);
    EXPECT_EQ(c.controller->stateAction, State::none);
    EXPECT_TRUE(c.movement->activations.empty());
    EXPECT_TRUE(SameRotation(c.object->transform().Rotation(), Quat::Identity()));
}

TEST_F(CharacterOnTrampoline, NotBoughtItIgnoresACharacterWithAir)
{
    // Air is given as well, so the inactive trampoline is the only thing left that can prevent a
    // visit.
    trampoline->IsActive = false;
    c.inflate->total = 1;
    Seconds(1);
    EXPECT_EQ(c.controller->stateAction, State::none);
}

TEST_F(CharacterOnTrampoline, MovingInsideEndsTheVisitAndTheNextStepStartsAnother)
{
    // These frames pass inside the volume without air. Once air is given the next step starts the
    // visit, with no need to leave and enter again.
    Frames(2);
    c.inflate->total = 1;
    Frames(1);
    EXPECT_EQ(c.controller->stateAction, State::trampoline);
    ASSERT_GT(FramesUntil([&] { return !c.inflate->offers.empty(); }), 0);

    // One frame of movement: the visit ends, and the character, still inside with air, is
    // stopped and turned again at the next physics step.
    c.movement->speed = 1;
    Frames(1);
    c.movement->speed = 0;
    Frames(1);
    EXPECT_EQ(c.controller->stateAction, State::trampoline);
    // False from the first start, true when Inflating was reached, false from the second start.
    // Ending the visit by moving adds no entry of its own.
    EXPECT_EQ(c.movement->activations, (std::vector<bool>{false, true, false}));
}
} // namespace
} // namespace characters_test
