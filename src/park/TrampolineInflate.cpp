/*
 * Holds a trampoline's air and shows it as a blend shape weight, 100 for empty and 0 for full.
 * Characters inside the volume are offered a transfer, and each Pumping routine takes portions
 * from its character, adds them to currentCapacity and tweens the weight to match. When the tween
 * of the portion that filled it ends, CheckFillComplete tells the controller to restore its
 * landings; the controller calls DeflateTrampoline once those are used up. The two components find
 * each other on the same object in onCreated.
 */
#include "park/TrampolineInflate.hpp"

#include "characters/BaseCharacterController.hpp"
#include "characters/IInflateController.hpp"
#include "park/TrampolineController.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/tween/TweenManager.hpp"

#include <algorithm>

namespace
{
// Less than this much air missing counts as full, so a fill always ends on exactly `capacity`.
constexpr float FullTolerance = 0.1f;

// The flattening shape's weight, from wherever it stands when the tween begins.
platform::TweenBuilder TweenWeight(TrampolineInflate& trampoline, float end, float duration)
{
    // The mesh is looked up on each read and write, not held. Without one the reads give 0 and the
    // writes do nothing, yet the tween still runs, which matters because a fill is reported from
    // its completion.
    TrampolineInflate* t = &trampoline;
    return t->GetEngine()
        .Tweens()
        .To(
            [t]
            {
                platform::SkinnedMeshRenderer* mesh = t->skinnedMeshRenderer.Get();
                return mesh ? mesh->GetBlendShapeWeight(t->indexBlendShape) : 0.0f;
            },
            [t](float weight)
            {
                if (platform::SkinnedMeshRenderer* mesh = t->skinnedMeshRenderer.Get())
                    mesh->SetBlendShapeWeight(t->indexBlendShape, weight);
            },
            end, duration)
        .SetLink(t);
}

void KillCurrentTween(TrampolineInflate& trampoline)
{
    // Reaches the fill and deflate tweens only. The short bounce sequences are not stored in
    // currentTween.
    trampoline.GetEngine().Tweens().Kill(trampoline.currentTween);
    trampoline.currentTween = {};
}
} // namespace

void TrampolineInflate::onCreated()
{
    skinnedMeshRenderer = GetComponent<platform::SkinnedMeshRenderer>();
    trampolineController = GetComponent<TrampolineController>();
}

void TrampolineInflate::onVolumeStay(platform::Collider& other)
{
    if (!IsActive)
        return;
    // Offered for as long as the character stays, not just on entry, so one already standing here
    // when the trampoline becomes active is served too.
    if (BaseCharacterController* character = other.gameObject().GetComponent<BaseCharacterController>())
        character->ActivatePump(transform(), *this);
}

RoutineHandle TrampolineInflate::ActivatePump(IInflateController& inflateController)
{
    return StartRoutine(Pumping(Ref<IInflateController>(&inflateController)));
}

void TrampolineInflate::StopPump(RoutineHandle handle)
{
    if (handle)
        StopRoutine(handle);
}

void TrampolineInflate::DeflateTrampoline()
{
    KillCurrentTween(*this);
    // Emptied at once while the shape still sinks: GetPrecent reports 0 from here on, and
    // StartAnimJumping leaves the sinking shape alone.
    currentCapacity = 0;
    currentTween = TweenWeight(*this, 100, durationInflateTrampoline).Play();
}

void TrampolineInflate::StartAnimJumping()
{
    // An empty trampoline must not bounce, because the bounce ends on weight 0, the full shape,
    // and would replace the deflation.
    if (currentCapacity == 0)
        return;
    KillCurrentTween(*this);
    auto& tweens = GetEngine().Tweens();
    tweens.Sequence()
        .Append(TweenWeight(*this, 10, 0.2f))
        .Append(TweenWeight(*this, 0, 0.2f))
        .SetLink(this)
        .Play();
}

void TrampolineInflate::StandFull()
{
    KillCurrentTween(*this);
    currentCapacity = capacity;
    // Set directly, without a tween, so no completion will follow; that is why the controller is
    // told below.
    if (platform::SkinnedMeshRenderer* mesh = skinnedMeshRenderer.Get())
        mesh->SetBlendShapeWeight(indexBlendShape, 0);
    if (TrampolineController* controller = trampolineController.Get())
        controller->ResetCountJump();
}

// A fraction, not a percentage: 3 of 10 gives 0.3.
float TrampolineInflate::GetPrecent() const
{
    return currentCapacity / capacity;
}

platform::Routine TrampolineInflate::Pumping(Ref<IInflateController> inflateController)
{
    float elapsed = 0;
    while (true)
    {
        // The first portion also waits out durationPump, so merely crossing the volume in less
        // time moves no air.
        if (elapsed >= durationPump)
        {
            // Tested before GetInflate, so that a full trampoline takes nothing from the
            // character.
            if (currentCapacity >= capacity)
                co_return;
            IInflateController* character = inflateController.Get();
            if (!character)
                co_return;
            const float amount = character->GetInflate(tickPrecentPumpAir);
            // Nothing handed over ends this transfer; the air already received stays.
            if (amount <= 0)
                co_return;
            // Air beyond the capacity is lost. At capacity 10, 9.8 plus 0.5 becomes 10, and 9.6
            // plus 0.35 gives 9.95, which the tolerance below rounds up to 10.
            currentCapacity = std::clamp(currentCapacity + amount, 0.0f, capacity);
            GetEngine().Audio().Play("TrampolineAir", transform().Position());
            if (capacity - currentCapacity < FullTolerance)
                currentCapacity = capacity;
            KillCurrentTween(*this);
            // The target weight falls as air rises: 4 of 10 gives 60, and a full 10 gives 0.
            const float count = 100 - currentCapacity / capacity * 100;
            currentTween = TweenWeight(*this, count, durationInflateTrampoline)
                               .OnComplete([this, count] { CheckFillComplete(count); })
                               .Play();
            elapsed = 0;
        }
        elapsed += GetEngine().Time().deltaTime;
        co_await platform::NextFrame();
    }
}

void TrampolineInflate::CheckFillComplete(float count)
{
    // Runs after the tween of every portion, but only a full trampoline passes. The exact
    // comparison works because Pumping sets the level to capacity itself once it is close enough.
    if (currentCapacity != capacity)
        return;
    KillCurrentTween(*this);
    auto& tweens = GetEngine().Tweens();
    // At full, count is 0, so the surface dips to 50 and returns to 0 in 0.4 s. Visitors are
    // called right away, without waiting for this bounce.
    tweens.Sequence()
        .Append(TweenWeight(*this, count + 50, 0.2f))
        .Append(TweenWeight(*this, count, 0.2f))
        .SetLink(this)
        .Play();
    if (TrampolineController* controller = trampolineController.Get())
        controller->ResetCountJump();
}
