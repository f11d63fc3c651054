#include "characters/CharacterAnimation.hpp"

#include "common/Math.hpp"
#include "platform/animation/Animator.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/routines/RoutineScheduler.hpp"
#include "platform/scene/GameObject.hpp"

#include <utility>

using platform::Animator;

CharacterAnimation::CharacterAnimation()
    : HashRun(Animator::StringToHash("isRun")), HashPump(Animator::StringToHash("isPump")),
      HashInflated(Animator::StringToHash("inflated"))
{
}

void CharacterAnimation::onCreated()
{
    animator = GetComponent<Animator>();
}

void CharacterAnimation::Pump(bool isActivate, std::function<void()> animInflating)
{
    // Through the scheduler, not StopRoutine: the handle stays as it was.
    GetEngine().Routines().Stop(waitInflatingRoutine);
    Animator* a = animator.Get();
    if (isActivate)
    {
        if (a)
            a->SetBool(HashRun, false);
        waitInflatingRoutine = StartRoutine(WaitAnimInflating(std::move(animInflating)));
    }
    if (a)
        a->SetBool(HashPump, isActivate);
}

void CharacterAnimation::SetInflated(float inflated)
{
    if (Animator* a = animator.Get())
        a->SetFloat(HashInflated, Clamp01(inflated));
}

void CharacterAnimation::Run(bool isRun)
{
    if (Animator* a = animator.Get())
        a->SetBool(HashRun, isRun);
}

platform::Routine CharacterAnimation::WaitAnimInflating(std::function<void()> animInflating)
{
    while (true)
    {
        Animator* a = animator.Get();
        if (!a)
            co_return;
        if (a->GetCurrentStateInfo(0).IsName("Inflating"))
            break;
        // Checked after the animators have advanced, so the callback comes in the very frame the
        // state is entered rather than one frame later.
        co_await platform::EndOfFrame();
    }
    if (animInflating)
        animInflating();
}
