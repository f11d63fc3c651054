// The player: a character steered with the on-screen joystick. Besides moving and running it
// pulls the camera back as it inflates and collects coins, announcing each coin's value once the
// coin has flown into it.
//
// Visitors and workers do not walk through it: an obstacle agent on its object (when it has one,
// NavMeshAgent.hpp) stands for its body in their crowd. Not while it pumps or fills a trampoline,
// though: the pump's point and a trampoline's volume are places workers share with it, and
// pushed off them a worker would end its own transfer.
//
// Its scene object also carries a PlayerMovement.
#pragma once

#include "characters/BaseCharacterController.hpp"
#include "characters/ICameraOffset.hpp"
#include "common/Event.hpp"

namespace platform
{
class Joystick;
class NavMeshAgent;
} // namespace platform
class ICoin;
class PlayerMovement;

class PlayerController : public BaseCharacterController
{
public:
    Ref<platform::Joystick> joystick;
    Ref<ICameraOffset> cameraController;
    Ref<PlayerMovement> playerMovement;
    Ref<platform::NavMeshAgent> crowdObstacle;
    // The value of every coin that reaches the player; subscribe and unsubscribe on the list.
    Event<int> OnPickUpCoin;

    void onCreated() override;
    void onStarted() override {}
    void onPhysicsStep() override;

    // The coin flies to the player; on arrival its value goes to OnPickUpCoin.
    void PickUpCoin(ICoin& coin);

    void Move() override;
    void ActivateMovement(bool isActive) override;
    void SetCameraOffset(float precent) override;
};
