// A park guest. The queue walks it from place to place; a trampoline calls it onto a jump point,
// where every landing counts a jump on the trampoline under its feet, drops a coin and counts
// down its own jumps; after the last one, or when the trampoline runs out of jumps, it steps off,
// shows its mood and walks to the park exit, where the whole clone is removed.
//
// Sits on the moving child of the template's container root, beside its CharacterMovement,
// VisitorAnimation and VisitorEmotion.
#pragma once

#include "characters/SettingsCharacter.hpp"
#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "common/Records.hpp"
#include "platform/assets/Asset.hpp"
#include "platform/routines/Routine.hpp"
#include "platform/scene/Component.hpp"
#include "visitors/IVisitor.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace platform
{
class GameObject;
}
class CharacterMovement;
class ITrampoline;
class VisitorAnimation;
class VisitorEmotion;

class VisitorController : public platform::Component, public IVisitor
{
public:
    // Shared by every visitor of the template; handed to the movement on creation.
    std::shared_ptr<SettingsCharacter> settingsCharacter;
    // Landings before the visitor leaves by itself; counts down, never reset.
    int countJump = 1;
    // Alternative looks; the last one is never chosen unless it is the only one.
    std::vector<Ref<platform::GameObject>> skins;
    platform::TemplateRef coinTemplate;
    Ref<CharacterMovement> characterMovement;
    Ref<VisitorAnimation> visitorAnimation;
    Ref<VisitorEmotion> visitorEmotion;
    bool isActive = false;
    // On the jump point: only now do landings count.
    bool isJumping = false;
    // Landed at least once: leaves happy rather than angry.
    bool isJumped = false;
    VisitorDataPtr visitorData;
    // The walk to the trampoline; cleared once the visitor stands on its jump point.
    RoutineHandle moveRoutine;

    bool IsActive() const { return isActive; }
    void SetIsActive(bool value) { isActive = value; }

    void onCreated() override;
    void onPhysicsStep() override;

    // Once, right after cloning: a skin, the run animation on, the angry timer started.
    void Init();

    void GoJump(Vec3 startPosition, Vec3 position, VisitorDataPtr visitorData,
                ITrampoline& trampoline) override;
    void EndJump(Vec3 position, Vec3 exitPosition) override;
    void Move(Vec3 position) override;
    bool isRunning() const override;

    // One landing on `trampoline`, the one whose landing volume the feet entered.
    void startJumpingTrigger(ITrampoline& trampoline);

private:
    platform::Routine WaitRun(std::function<void()> OnEnd);
    void OnArrivedAtTrampoline(Vec3 position);
    void WalkOut(Vec3 exitPosition);
    void Remove();

    // Sent away: a stepping-on tween that still completes must not start the jumping.
    bool isLeaving = false;
};
