// The base of every character that carries air: the player and the workers. It runs the
// character's own movement step while the character is active, and the two air transfers the
// game turns on: being filled at the pump, and emptying into a trampoline. Both are started from
// outside (the pump zone, the trampoline's volume); the state says which one is under way.
//
// The character's scene object also carries a BaseCharacterMovement, a CharacterAnimation and an
// IInflateController; the controller relies on them without checking.
#pragma once

#include "common/Handle.hpp"
#include "platform/routines/Routine.hpp"
#include "platform/scene/Component.hpp"

#include <functional>
#include <memory>

namespace platform
{
class Transform;
}
class BaseCharacterMovement;
class CharacterAnimation;
class IAirSource;
class IAirTarget;
class IInflateController;
class SettingsCharacter;

class BaseCharacterController : public platform::Component
{
public:
    enum class StateAction
    {
        none = 0,
        pump = 1,
        trampoline = 2,
    };

    std::shared_ptr<SettingsCharacter> settingsCharacter;
    Ref<BaseCharacterMovement> baseCharacterMovement;
    Ref<CharacterAnimation> characterAnimation;
    Ref<IInflateController> inflateController;
    bool isActive = false;
    // Subclasses may set it themselves (the worker does).
    StateAction stateAction = StateAction::none;
    // Handles of the routines the pump and the trampoline run for this character; the character
    // stops them itself and never clears them.
    RoutineHandle pumpRoutine;
    RoutineHandle trampolineRoutine;

    // Whether the movement step runs. Transfers work on an inactive character too.
    bool IsActive() const { return isActive; }
    void SetIsActive(bool value) { isActive = value; }

    // An override runs the base first: it looks up the three companions and wires them.
    void onCreated() override;
    void onStarted() override {}
    // Calls Move() while active.
    void onPhysicsStep() override;

    // The character's own movement step.
    virtual void Move() = 0;
    // Reacts to the fill level: the player pulls its camera back, a worker does nothing.
    virtual void SetCameraOffset(float precent) = 0;
    virtual void ActivateMovement(bool isActive) = 0;

    // The pump transfer. No guard: a second call while an approach runs starts another one.
    void ActivatePump(platform::Transform& point, IAirSource& pump);
    void DeactivatePump(IAirSource& pump);
    // The trampoline transfer; does nothing when the trampoline is full, the character empty, or
    // a trampoline transfer already under way.
    void ActivatePump(platform::Transform& point, IAirTarget& trampoline);
    void DeactivatePump(IAirTarget& trampoline);

    // Reported by the inflation after every change, with the fill level.
    void SetSpeedModifier(float precent);
    void SetInflatedAnimation(float inflated);

protected:
    // Checks at once, then once per frame; calls `onRun` as soon as the character moves.
    platform::Routine WaitRun(std::function<void()> onRun);
    // Calls `onEnd` as soon as the character moves, the trampoline is full or the character is
    // empty.
    platform::Routine WaitRunTrampoline(Ref<IAirTarget> trampoline, std::function<void()> onEnd);

private:
    // The animator shows "Inflating": air starts to flow and movement comes back.
    void OnPumpInflating(Ref<IAirSource> pump);
    void OnTrampolineInflating(Ref<IAirTarget> trampoline);
};
