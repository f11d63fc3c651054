// Stand-ins that let the level flow link, and its tests run, before the character and trampoline
// sources exist in this tree: the level controller names PlayerController and
// TrampolineController, whose type information is emitted with their own sources. Each block
// drops out by itself as soon as the real source file is present; delete this file once all of
// them are.
#if !__has_include("characters/BaseCharacterController.cpp")
#include "characters/BaseCharacterController.hpp"

void BaseCharacterController::onCreated() {}
void BaseCharacterController::onPhysicsStep() {}
#endif

#if !__has_include("characters/PlayerController.cpp")
#include "characters/PlayerController.hpp"

void PlayerController::onCreated() {}
void PlayerController::Move() {}
void PlayerController::ActivateMovement(bool) {}
void PlayerController::SetCameraOffset(float) {}
#endif

#if !__has_include("park/TrampolineController.cpp")
#include "park/TrampolineController.hpp"

void TrampolineController::onCreated() {}
Vec3 TrampolineController::PositionTrampoline() const
{
    return {};
}
void TrampolineController::Jumped() {}
void TrampolineController::EndJumping(VisitorDataPtr) {}
void TrampolineController::AnimStartJump() {}
float TrampolineController::GetPrecentInflate() const
{
    return 0;
}
Vec3 TrampolineController::GetPosition()
{
    return {};
}
Vec3 TrampolineController::GetPositionCoinDrop() const
{
    return {};
}
#endif
