// Turns the stick's two axes into the player's motion: a velocity of its rigid body in world
// axes (the vertical axis drives +z, the horizontal +x; gravity keeps the vertical component) and
// a turn towards the direction of travel.
#pragma once

#include "characters/BaseCharacterMovement.hpp"
#include "common/Handle.hpp"

namespace platform
{
class Rigidbody;
}

class PlayerMovement : public BaseCharacterMovement
{
public:
    Ref<platform::Rigidbody> _rigidbody;
    bool isActivateMovement = true;
    // The input last applied.
    float horizontal = 0;
    float vertical = 0;
    float speedModifier = 1;

    void onCreated() override;

    // One physics step of input; ignored (the stored axes kept) while movement is off.
    void Move(float horizontal, float vertical);

    void SetSpeedModifier(float value) override { speedModifier = value; }
    // 0 without input, else the body's horizontal speed capped at 1: a signal, not a speed.
    float CurrentSpeed() const override;
    // Either way the body stops and the stored axes go to 0.
    void ActivateMovement(bool isActive) override;
};
