#include "characters/BaseCharacterController.hpp"

#include "characters/BaseCharacterMovement.hpp"
#include "characters/CharacterAnimation.hpp"
#include "characters/IInflateController.hpp"
#include "park/PumpController.hpp"
#include "park/TrampolineInflate.hpp"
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
    if (IInflateController* inflate = inflateController.Get())
        inflate->SetCharacterController(this);
}

void BaseCharacterController::onPhysicsStep()
{
    if (isActive)
        Move();
}

void BaseCharacterController::ActivatePump(platform::Transform& point, PumpController& pump)
{
    stateAction = StateAction::pump;
    ActivateMovement(false);

    auto& tweens = GetEngine().Tweens();
    Ref<PumpController> pumpRef(&pump);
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

void BaseCharacterController::OnPumpInflating(Ref<PumpController> pump)
{
    PumpController* p = pump.Get();
    if (!p)
        return;
    pumpRoutine = p->ActivatePump(*inflateController);
    ActivateMovement(true);
    StartRoutine(WaitRun(
        [this, pump]
        {
            if (PumpController* q = pump.Get())
                DeactivatePump(*q);
        }));
}

void BaseCharacterController::DeactivatePump(PumpController& pump)
{
    stateAction = StateAction::none;
    characterAnimation->Pump(false);
    pump.StopPump(pumpRoutine);
}

void BaseCharacterController::ActivatePump(platform::Transform& point, TrampolineInflate& trampoline)
{
    if (trampoline.GetPrecent() == 1.0f || inflateController->GetTotalPrecent() == 0.0f ||
        stateAction == StateAction::trampoline)
        return;

    stateAction = StateAction::trampoline;
    ActivateMovement(false);

    auto& tweens = GetEngine().Tweens();
    Ref<TrampolineInflate> trampolineRef(&trampoline);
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

void BaseCharacterController::OnTrampolineInflating(Ref<TrampolineInflate> trampoline)
{
    TrampolineInflate* t = trampoline.Get();
    if (!t)
        return;
    trampolineRoutine = t->ActivatePump(*inflateController);
    ActivateMovement(true);
    StartRoutine(WaitRunTrampoline(trampoline,
                                   [this, trampoline]
                                   {
                                       if (TrampolineInflate* u = trampoline.Get())
                                           DeactivatePump(*u);
                                   }));
}

void BaseCharacterController::DeactivatePump(TrampolineInflate& trampoline)
{
    stateAction = StateAction::none;
    characterAnimation->Pump(false);
    if (trampolineRoutine)
        trampoline.StopPump(trampolineRoutine);
}

void BaseCharacterController::SetSpeedModifier(float precent)
{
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
        BaseCharacterMovement* movement = baseCharacterMovement.Get();
        if (!movement)
            co_return;
        if (movement->CurrentSpeed() > 0)
            break;
        co_await platform::NextFrame();
    }
    onRun();
}

platform::Routine BaseCharacterController::WaitRunTrampoline(Ref<TrampolineInflate> trampoline,
                                                             std::function<void()> onEnd)
{
    while (true)
    {
        BaseCharacterMovement* movement = baseCharacterMovement.Get();
        TrampolineInflate* t = trampoline.Get();
        IInflateController* inflate = inflateController.Get();
        if (!movement || !t || !inflate)
            co_return;
        if (movement->CurrentSpeed() > 0 || t->GetPrecent() >= 1.0f || inflate->GetTotalPrecent() <= 0.0f)
            break;
        co_await platform::NextFrame();
    }
    onEnd();
}
