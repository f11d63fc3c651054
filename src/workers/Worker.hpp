// A computer-controlled character that fetches air at the pump and empties it into trampolines.
// It is the same kind of character as the player, so the pump zone and the trampolines put it
// through the same transfers, but a navigation agent walks it and its tree chooses where.
//
// Inactive from cloning until it is given its tree: until then it neither animates nor thinks.
// Its scene object also carries a CharacterMovement and a PlayerInflateController.
#pragma once

#include "characters/BaseCharacterController.hpp"
#include "workers/IAIWorker.hpp"

#include <memory>

class CharacterMovement;
class PlayerInflateController;
class WorkerAI;

class Worker : public BaseCharacterController, public IAIWorker
{
public:
    Worker();
    ~Worker() override;

    Ref<CharacterMovement> characterMovement;
    // The same component as the base's inflateController, seen as the body it is.
    Ref<PlayerInflateController> inflateController;
    std::unique_ptr<WorkerAI> workerAI;

    void onCreated() override;
    void onStarted() override {}
    // While active: the run animation, then one tick of the tree.
    void onPhysicsStep() override;

    // Takes the tree and activates the worker; it thinks from the next physics step on.
    void SetWorkerAI(std::unique_ptr<WorkerAI> ai);
    // Re-applies the shared settings' current speed, keeping the worker's slow-down.
    void UpdateSpeed();

    // Runs while the agent moves, idles while it stands.
    void Move() override;
    // Inflating a worker never moves the camera.
    void SetCameraOffset(float) override {}
    void ActivateMovement(bool isActive) override;

    float GetPrecentInflate() const override;
    bool isStatePump() const override { return stateAction == StateAction::pump; }
    bool isStateTrampoline() const override { return stateAction == StateAction::trampoline; }
    void SetStateActionTrampoline() override { stateAction = StateAction::trampoline; }
    void SetDefaultStateAction() override { stateAction = StateAction::none; }
    void Move(Vec3 position) override;
};
