// A trampoline's air and its look: one blend shape flattens the bed (weight 100 empty, 0 full).
// Characters standing on a bought trampoline hand their air over in ticks, each run by a routine
// of their own on this component; when a fill tween ends with the trampoline exactly full, it
// wobbles and opens for jumping. Running out of jumps empties it at once.
//
// Sits beside its TrampolineController on the same scene object.
#pragma once

#include "characters/IAirExchange.hpp"
#include "common/Handle.hpp"
#include "platform/routines/Routine.hpp"
#include "platform/scene/Component.hpp"

namespace platform
{
class SkinnedMeshRenderer;
}
class IInflateController;
class TrampolineController;

class TrampolineInflate : public platform::Component, public IAirTarget
{
public:
    // The air of a full trampoline, in the units GetInflate returns.
    float capacity = 0;
    float durationPump = 0;
    float durationInflateTrampoline = 0;
    int indexBlendShape = 0;
    // Shape fractions offered to the character on each tick.
    float tickPrecentPumpAir = 0;
    // 0 … capacity; set to exactly `capacity` when less than 0.1 is missing.
    float currentCapacity = 0;
    // A public flag, named as the purchase sets it: while false, characters are ignored.
    bool IsActive = false;
    Ref<platform::SkinnedMeshRenderer> skinnedMeshRenderer;
    Ref<TrampolineController> trampolineController;
    // The last fill tween or the deflation; the wobble and the landing dip are never kept here.
    TweenHandle currentTween;

    void onCreated() override;
    // A character with air standing here is offered the trampoline transfer every physics step.
    void onVolumeStay(platform::Collider& other) override;

    RoutineHandle ActivatePump(IInflateController& inflateController) override;
    // Leaves an empty handle alone.
    void StopPump(RoutineHandle handle) override;
    void DeflateTrampoline();
    // Full of air at once, without the fill animation, and its trampoline ready for jumps.
    void StandFull();
    // The landing dip; nothing on an empty trampoline.
    void StartAnimJumping();
    // currentCapacity / capacity: exactly 1 when full.
    float GetPrecent() const override;

private:
    platform::Routine Pumping(Ref<IInflateController> inflateController);
    // Completion of a fill tween aiming at weight `count`.
    void CheckFillComplete(float count);
};
