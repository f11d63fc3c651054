/*
 * Feeds the joystick into PlayerMovement, plays the run animation from the speed that results, and
 * passes camera offsets and coin values on to their receivers. Each physics step first matches the
 * crowd obstacle to the character's action and then runs the base step. onCreated has to find the
 * PlayerMovement before any movement call, since those calls use it without a check.
 */
#include "characters/PlayerController.hpp"

#include "characters/CharacterAnimation.hpp"
#include "characters/PlayerMovement.hpp"
#include "economy/ICoin.hpp"
#include "platform/navigation/NavMeshAgent.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/ui/Joystick.hpp"

void PlayerController::onCreated()
{
    BaseCharacterController::onCreated();
    playerMovement = GetComponent<PlayerMovement>();
    crowdObstacle = GetComponent<platform::NavMeshAgent>();
}

void PlayerController::onPhysicsStep()
{
    if (platform::NavMeshAgent* obstacle = crowdObstacle.Get())
    {
        const bool free = stateAction == StateAction::none;
        // Compared first, so the agent is switched only when the state changes, not on every step.
        if (obstacle->Enabled() != free)
            obstacle->SetEnabled(free);
    }
    BaseCharacterController::onPhysicsStep();
}

void PlayerController::PickUpCoin(ICoin& coin)
{
    // The coin may arrive frames later; by then the player may be gone.
    Ref<PlayerController> self(this);
    coin.PickUp(transform(),
                [self](int value)
                {
                    if (PlayerController* p = self.Get())
                        p->OnPickUpCoin.Invoke(value);
                });
}

void PlayerController::Move()
{
    platform::Joystick* stick = joystick.Get();
    // A missing joystick counts as a centred stick, so the player stops instead of keeping its
    // last input. Move comes before Run because CurrentSpeed reads the axes and velocity that Move
    // has just set.
    playerMovement->Move(stick ? stick->Horizontal() : 0.0f, stick ? stick->Vertical() : 0.0f);
    characterAnimation->Run(playerMovement->CurrentSpeed() > 0);
}

void PlayerController::ActivateMovement(bool isActive)
{
    playerMovement->ActivateMovement(isActive);
}

void PlayerController::SetCameraOffset(float precent)
{
    if (ICameraOffset* camera = cameraController.Get())
        camera->SetFollowOffset(precent);
}
