// Stand-ins for the few members of the pump, the trampoline's air and the camera offset that the
// characters call, so the characters link, run and can be tested before those classes have
// sources of their own. Each block compiles to nothing once the owning source file exists; the
// whole file can then be deleted. The stand-ins behave as the owners are meant to, minus what the
// characters never observe (the trampoline's wobble and jump reset).
#if !__has_include("park/PumpController.cpp")
#include "characters/IInflateController.hpp"
#include "park/PumpController.hpp"
#include "platform/animation/Animator.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/routines/RoutineScheduler.hpp"
#include "platform/scene/GameObject.hpp"

// The parameter name is hashed once here, so starting and stopping the pump both pass the ready
// hash to SetBool.
PumpController::PumpController() : HashPump(platform::Animator::StringToHash("isPump")) {}

void PumpController::onCreated()
{
    animator = GetComponent<platform::Animator>();
}

void PumpController::onStarted()
{
    // Puts the animation and spheres in the idle state at the start, whatever state the scene left
    // them in.
    ActivateAnimation(false);
}

// The routine gets a weak reference, so if the character goes away while pumping, the ticks find
// null and do nothing. Pumping has no end of its own and the handle is not kept here, so the
// caller must hold on to it and pass it to StopPump.
RoutineHandle PumpController::ActivatePump(IInflateController& inflateController)
{
    RoutineHandle handle = StartRoutine(Pumping(Ref<IInflateController>(&inflateController)));
    isActive = true;
    ActivateAnimation(true);
    return handle;
}

void PumpController::StopPump(RoutineHandle handle)
{
    // The flag and the visuals are reset even for an empty handle; only the Stop call depends on
    // it.
    isActive = false;
    ActivateAnimation(false);
    if (handle)
        GetEngine().Routines().Stop(handle);
}

Vec3 PumpController::PumpPosition() const
{
    // Without a pump point the result is Vec3(), which a caller cannot tell from a point that
    // really lies there.
    const platform::Transform* t = pumpPosition.Get();
    return t ? t->Position() : Vec3();
}

void PumpController::ActivateAnimation(bool isActivate)
{
    if (platform::Animator* a = animator.Get())
        a->SetBool(HashPump, isActivate);
    for (const Ref<platform::GameObject>& sphere : spheres)
        if (platform::GameObject* o = sphere.Get())
            o->SetActive(isActivate);
}

// Adds air once per durationPump, the first time after a full period rather than at once. A tick
// lands on the first frame at or past the period and the overshoot is dropped: with a period of
// 0.5 and frames of 0.2, elapsed runs 0.2, 0.4, 0.6, so air comes every third frame.
platform::Routine PumpController::Pumping(Ref<IInflateController> inflateController)
{
    float elapsed = 0;
    while (true)
    {
        if (elapsed >= durationPump)
        {
            if (IInflateController* inflate = inflateController.Get())
                inflate->Inflate(tickPrecentPumpAir);
            elapsed = 0;
        }
        elapsed += GetEngine().Time().deltaTime;
        co_await platform::NextFrame();
    }
}
#endif

#if !__has_include("park/TrampolineInflate.cpp")
#include "characters/BaseCharacterController.hpp"
#include "characters/IInflateController.hpp"
#include "common/Math.hpp"
#include "park/TrampolineInflate.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/routines/RoutineScheduler.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/tween/TweenManager.hpp"

void TrampolineInflate::onCreated()
{
    skinnedMeshRenderer = GetComponent<platform::SkinnedMeshRenderer>();
}

// Filling is not started here: the character is handed this trampoline and its transform through
// its own ActivatePump. An inactive trampoline and colliders without a BaseCharacterController are
// ignored.
void TrampolineInflate::onVolumeStay(platform::Collider& other)
{
    if (!IsActive)
        return;
    if (BaseCharacterController* character = other.gameObject().GetComponent<BaseCharacterController>())
        character->ActivatePump(transform(), *this);
}

// The handle is for StopPump, but unlike the pump's routine this one can also end by itself;
// stopping it after that is harmless.
RoutineHandle TrampolineInflate::ActivatePump(IInflateController& inflateController)
{
    return StartRoutine(Pumping(Ref<IInflateController>(&inflateController)));
}

void TrampolineInflate::StopPump(RoutineHandle handle)
{
    if (handle)
        GetEngine().Routines().Stop(handle);
}

float TrampolineInflate::GetPrecent() const
{
    // Stays within 0 and 1 as long as currentCapacity is changed only by the clamp in Pumping;
    // capacity must be above 0.
    return currentCapacity / capacity;
}

// Moves air from the character into the trampoline, one tick per durationPump. It ends when the
// trampoline is full or a tick brings nothing, which happens when the character is empty or gone.
platform::Routine TrampolineInflate::Pumping(Ref<IInflateController> inflateController)
{
    float elapsed = 0;
    while (true)
    {
        if (elapsed >= durationPump)
        {
            // Tested before GetInflate, because air already taken from the character would be lost
            // in the clamp below.
            if (currentCapacity >= capacity)
                co_return;
            IInflateController* inflate = inflateController.Get();
            // Already in capacity units, so it adds to currentCapacity without conversion.
            const float amount = inflate ? inflate->GetInflate(tickPrecentPumpAir) : 0.0f;
            if (amount <= 0)
                co_return;
            currentCapacity = Clamp(currentCapacity + amount, 0.0f, capacity);
            // Closes the last gap so the full test on the next tick succeeds: with a capacity of
            // 10, a level of 9.95 is stored as 10.
            if (capacity - currentCapacity < 0.1f)
                currentCapacity = capacity;
            auto& tweens = GetEngine().Tweens();
            if (currentTween)
            {
                // The old tween must go first, or two tweens would write the same blend shape
                // weight.
                tweens.Kill(currentTween);
                currentTween = {};
            }
            if (platform::SkinnedMeshRenderer* mesh = skinnedMeshRenderer.Get())
            {
                // The tween's callbacks run on later frames, so they get copies of the index and
                // the mesh pointer, and the link ties the tween to the mesh. The weight runs
                // opposite to the fill: 100 when empty, 0 when full, and 25 at 3 of 4 units.
                const int shape = indexBlendShape;
                currentTween =
                    tweens
                        .To([mesh, shape] { return mesh->GetBlendShapeWeight(shape); },
                            [mesh, shape](float w) { mesh->SetBlendShapeWeight(shape, w); },
                            100.0f - currentCapacity / capacity * 100.0f, durationInflateTrampoline)
                        .SetLink(mesh)
                        .Play();
            }
            elapsed = 0;
        }
        elapsed += GetEngine().Time().deltaTime;
        co_await platform::NextFrame();
    }
}
#endif

#if !__has_include("flow/CameraController.cpp")
#include "common/Math.hpp"
#include "flow/CameraController.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/FollowCamera.hpp"
#include "platform/tween/TweenManager.hpp"

void CameraController::onCreated()
{
    // SetFollowOffset works on this reference, so before this assignment it would find no camera
    // to move.
    transposerPlayerCamera = playerCamera;
}

// Glides the camera to a point between the default offset (0) and the end offset (1) in half a
// second; values outside that range are clamped.
void CameraController::SetFollowOffset(float interpolate)
{
    auto& tweens = GetEngine().Tweens();
    // Stops the previous glide before the camera check, so it ends even if no new one can start.
    tweens.Kill(currentTween);
    const Vec3 target = Lerp(defaultFollowOffset, endFollowOffset, Clamp01(interpolate));
    platform::FollowCamera* body = transposerPlayerCamera.Get();
    if (!body)
        return;
    currentTween = tweens.Sequence()
                       .Append(tweens
                                   .To([body] { return body->FollowOffset(); },
                                       [body](Vec3 v) { body->SetFollowOffset(v); }, target, 0.5f)
                                   .SetLink(body))
                       .Play();
}
#endif
