/*
 * Runs one endless routine per served character that hands out air at intervals, and switches the
 * shared animation, indicator objects and sound. ActivatePump returns the routine's handle, and
 * the same handle must come back through StopPump to end the transfer. The sound voice is shared
 * too: each routine sets its pitch from its own character, so with several characters the latest
 * tick decides the note.
 */
#include "park/PumpController.hpp"

#include "characters/IInflateController.hpp"
#include "platform/animation/Animator.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Transform.hpp"

PumpController::PumpController() : HashPump(platform::Animator::StringToHash("isPump")) {}

void PumpController::onCreated()
{
    animator = GetComponent<platform::Animator>();
}

// Also hides the indicator objects, whatever state the scene file left them in.
void PumpController::onStarted()
{
    ActivateAnimation(false);
}

RoutineHandle PumpController::ActivatePump(IInflateController& inflateController)
{
    RoutineHandle handle = StartRoutine(Pumping(Ref<IInflateController>(&inflateController)));
    isActive = true;
    ActivateAnimation(true);
    platform::AudioSystem& audio = GetEngine().Audio();
    // One loop for the pump, however many fill up at it.
    if (!audio.IsPlaying(pumpVoice))
        pumpVoice = audio.Play("PumpFill", transform().Position());
    return handle;
}

void PumpController::StopPump(RoutineHandle handle)
{
    isActive = false;
    ActivateAnimation(false);
    GetEngine().Audio().Stop(pumpVoice);
    // An empty handle is accepted: the display still goes idle and no routine is touched.
    if (handle)
        StopRoutine(handle);
}

Vec3 PumpController::PumpPosition() const
{
    return pumpPosition->Position();
}

void PumpController::ActivateAnimation(bool isActivate)
{
    if (platform::Animator* a = animator.Get())
        a->SetBool(HashPump, isActivate);
    for (const Ref<platform::GameObject>& sphere : spheres)
        if (platform::GameObject* o = sphere.Get())
            o->SetActive(isActivate);
}

platform::Routine PumpController::Pumping(Ref<IInflateController> inflateController)
{
    float elapsed = 0;
    while (true)
    {
        // A character destroyed mid-visit takes its routine with it.
        IInflateController* character = inflateController.Get();
        if (!character)
            co_return;
        // The wait comes before the first portion, so a visit shorter than durationPump gives
        // nothing. The overshoot is dropped: with 0.1 s between portions and frames of 0.03 s, air
        // comes every 0.12 s.
        if (elapsed >= durationPump)
        {
            // Air is given first, so the pitch reflects the new level: 0.8 at a total of 0, 1.15
            // at 0.5 and 1.5 at 1.
            character->Inflate(tickPrecentPumpAir);
            // The air's note rises as the belly fills.
            GetEngine().Audio().SetPitch(pumpVoice, 0.8f + 0.7f * character->GetTotalPrecent());
            elapsed = 0;
        }
        elapsed += GetEngine().Time().deltaTime;
        co_await platform::NextFrame();
    }
}
