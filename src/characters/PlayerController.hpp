// The player: a character steered with the on-screen joystick. Besides moving and running it
// pulls the camera back as it inflates and collects coins, announcing each coin's value once the
// coin has flown into it.
//
// Its scene object also carries a PlayerMovement.
#pragma once

#include "characters/BaseCharacterController.hpp"
#include "common/Event.hpp"

namespace platform
{
class Joystick;
}
class CameraController;
class ICoin;
class PlayerMovement;

class PlayerController : public BaseCharacterController
{
public:
    Ref<platform::Joystick> joystick;
    Ref<CameraController> cameraController;
    Ref<PlayerMovement> playerMovement;
    // The value of every coin that reaches the player; subscribe and unsubscribe on the list.
    Event<int> OnPickUpCoin;

    void onCreated() override;
    void onStarted() override {}

    // The coin flies to the player; on arrival its value goes to OnPickUpCoin.
    void PickUpCoin(ICoin& coin);

    void Move() override;
    void ActivateMovement(bool isActive) override;
    void SetCameraOffset(float precent) override;
};
