/*
 * Moves a character through an air transfer in stages. A half-second tween places or turns it with
 * movement off, then the pumping animation starts, and once that reports inflating, air flows and
 * movement returns. A routine then checks every frame for the end of the transfer and stops it.
 * pumpRoutine and trampolineRoutine carry the handle from start to stop. Later stages hold Refs
 * and test them again, since their objects may be gone by then.
 */
#include "characters/BaseCharacterController.hpp"

#include "characters/BaseCharacterMovement.hpp"
#include "characters/CharacterAnimation.hpp"
#include "characters/IAirExchange.hpp"
#include "characters/IInflateController.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/tween/TweenManager.hpp"

#include <utility>

namespace
{
// How long the character takes to step onto the pump or to turn to a trampoline.
constexpr float ApproachDuration = 0.5f;
} // namespace

void BaseCharacterController::onCreated()
{
    baseCharacterMovement = GetComponent<BaseCharacterMovement>();
    characterAnimation = GetComponent<CharacterAnimation>();
    inflateController = GetComponent<IInflateController>();
    if (BaseCharacterMovement* movement = baseCharacterMovement.Get())
        movement->SetSettingsCharacter(settingsCharacter);
    // Gives the inflation its way back to this controller, through which it reports the fill
    // level.
    if (IInflateController* inflate = inflateController.Get())
        inflate->SetCharacterController(this);
}

void BaseCharacterController::onPhysicsStep()
{
    if (isActive)
        Move();
}

void BaseCharacterController::ActivatePump(platform::Transform& point, IAirSource& pump)
{
    stateAction = StateAction::pump;
    // Movement is off during the approach so that it does not compete with the tween for the
    // character's position.
    ActivateMovement(false);

    auto& tweens = GetEngine().Tweens();
    Ref<IAirSource> pumpRef(&pump);
    tweens.Sequence()
        .Append(tweens.Move(transform(), point.Position(), ApproachDuration))
        .Join(tweens.Rotate(transform(), point.Rotation(), ApproachDuration))
        .SetLink(this)
        .OnComplete(
            [this, pumpRef]
            {
                // The callback may come in a later frame: by then this controller may be gone
                // while its animation lives on.
                Ref<BaseCharacterController> self(this);
                characterAnimation->Pump(true,
                                         [self, pumpRef]
                                         {
                                             if (BaseCharacterController* c = self.Get())
                                                 c->OnPumpInflating(pumpRef);
                                         });
            })
        .Play();
}

void BaseCharacterController::OnPumpInflating(Ref<IAirSource> pump)
{
    IAirSource* p = pump.Get();
    if (!p)
        return;
    pumpRoutine = p->ActivatePump(*inflateController);
    // Movement has to return before the wait starts: WaitRun ends the transfer on a speed above 0,
    // which the character cannot reach while switched off.
    ActivateMovement(true);
    StartRoutine(WaitRun(
        [this, pump]
        {
            if (IAirSource* q = pump.Get())
                DeactivatePump(*q);
        }));
}

void BaseCharacterController::DeactivatePump(IAirSource& pump)
{
    stateAction = StateAction::none;
    // Also cancels a callback still waiting for the inflating state, so that wait cannot start the
    // air after this stop.
    characterAnimation->Pump(false);
    pump.StopPump(pumpRoutine);
}

void BaseCharacterController::ActivatePump(platform::Transform& point, IAirTarget& trampoline)
{
    // Comparing with exactly 1 works because IAirTarget promises that value when full. Only a
    // trampoline transfer blocks another; a character in the pump state passes this test.
    if (trampoline.GetPrecent() == 1.0f || inflateController->GetTotalPrecent() == 0.0f ||
        stateAction == StateAction::trampoline)
        return;

    stateAction = StateAction::trampoline;
    ActivateMovement(false);

    auto& tweens = GetEngine().Tweens();
    Ref<IAirTarget> trampolineRef(&trampoline);
    // Unlike at the pump, the character only turns towards the point and stays where it stands.
    tweens.Sequence()
        .Append(tweens.LookAt(transform(), point.Position(), ApproachDuration, Vec3::Up()))
        .SetLink(this)
        .OnComplete(
            [this, trampolineRef]
            {
                Ref<BaseCharacterController> self(this);
                characterAnimation->Pump(true,
                                         [self, trampolineRef]
                                         {
                                             if (BaseCharacterController* c = self.Get())
                                                 c->OnTrampolineInflating(trampolineRef);
                                         });
            })
        .Play();
}

void BaseCharacterController::OnTrampolineInflating(Ref<IAirTarget> trampoline)
{
    IAirTarget* t = trampoline.Get();
    if (!t)
        return;
    // Stored before the wait starts, because WaitRunTrampoline checks at once and may need the
    // handle straight away, for example when the first step already fills the trampoline.
    trampolineRoutine = t->ActivatePump(*inflateController);
    ActivateMovement(true);
    StartRoutine(WaitRunTrampoline(trampoline,
                                   [this, trampoline]
                                   {
                                       if (IAirTarget* u = trampoline.Get())
                                           DeactivatePump(*u);
                                   }));
}

void BaseCharacterController::DeactivatePump(IAirTarget& trampoline)
{
    stateAction = StateAction::none;
    characterAnimation->Pump(false);
    // The handle is empty before the first transfer and is not cleared afterwards, so a later stop
    // may pass an ended one, which StopPump leaves alone.
    if (trampolineRoutine)
        trampoline.StopPump(trampolineRoutine);
}

void BaseCharacterController::SetSpeedModifier(float precent)
{
    // Falls linearly with the fill level: 0 gives a factor of 1, 0.5 gives 0.75 and 1 gives 0.5,
    // so a full character keeps half its speed.
    baseCharacterMovement->SetSpeedModifier(precent * -0.5f + 1.0f);
}

void BaseCharacterController::SetInflatedAnimation(float inflated)
{
    SetCameraOffset(inflated);
    characterAnimation->SetInflated(inflated);
}

platform::Routine BaseCharacterController::WaitRun(std::function<void()> onRun)
{
    while (true)
    {
        // Looked up again on every pass, since the component may disappear between frames. In that
        // case the routine ends without calling onRun.
        BaseCharacterMovement* movement = baseCharacterMovement.Get();
        if (!movement)
            co_return;
        if (movement->CurrentSpeed() > 0)
            break;
        co_await platform::NextFrame();
    }
    onRun();
}

platform::Routine BaseCharacterController::WaitRunTrampoline(Ref<IAirTarget> trampoline,
                                                             std::function<void()> onEnd)
{
    while (true)
    {
        BaseCharacterMovement* movement = baseCharacterMovement.Get();
        IAirTarget* t = trampoline.Get();
        IInflateController* inflate = inflateController.Get();
        // If one of the three is gone, the wait ends without onEnd.
        if (!movement || !t || !inflate)
            co_return;
        // One condition is enough: a standing character that runs empty at a trampoline filled to
        // 0.4 ends the transfer through the last test.
        if (movement->CurrentSpeed() > 0 || t->GetPrecent() >= 1.0f || inflate->GetTotalPrecent() <= 0.0f)
            break;
        co_await platform::NextFrame();
    }
    onEnd();
}
