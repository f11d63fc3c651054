/*
 * Ties the worker's tree to its components: each physics step of an active worker updates the run
 * animation and then ticks the tree, whose tasks call back into Move(Vec3). onCreated() has to
 * come first, as the component references are used without a check.
 */
#include "workers/Worker.hpp"

#include "characters/CharacterAnimation.hpp"
#include "characters/PlayerInflateController.hpp"
#include "platform/scene/GameObject.hpp"
#include "visitors/CharacterMovement.hpp"
#include "workers/WorkerAI.hpp"

#include <utility>

// Defined here, where WorkerAI is a complete type, because the unique_ptr member must be able to
// delete it.
Worker::Worker() = default;
Worker::~Worker() = default;

void Worker::onCreated()
{
    BaseCharacterController::onCreated();
    characterMovement = GetComponent<CharacterMovement>();
    inflateController = GetComponent<PlayerInflateController>();
}

void Worker::onPhysicsStep()
{
    if (!isActive)
        return;
    Move();
    // Move() may have changed nothing, but a tree must never run on a worker switched off.
    if (isActive && workerAI)
        workerAI->Tick();
}

void Worker::SetWorkerAI(std::unique_ptr<WorkerAI> ai)
{
    workerAI = std::move(ai);
    isActive = true;
}

void Worker::UpdateSpeed()
{
    characterMovement->UpdateSpeed();
}

void Worker::Move()
{
    characterAnimation->Run(characterMovement->CurrentSpeed() > 0);
}

void Worker::ActivateMovement(bool isActive)
{
    characterMovement->ActivateMovement(isActive);
}

float Worker::GetPrecentInflate() const
{
    return inflateController->GetTotalPrecent();
}

void Worker::Move(Vec3 position)
{
    characterMovement->Move(position);
}
