// Movement tuning shared by every character of one kind. Upgrades raise the current speed at run
// time and every character holding the asset sees the change at once; nothing of it is stored.
#pragma once

#include "platform/assets/Asset.hpp"

class SettingsCharacter : public platform::Asset
{
public:
    float speed = 0;
    float speedTurn = 0;
    float currentSpeed = 0;

    // The current speed, not the designed one.
    float Speed() const { return currentSpeed; }
    float SpeedTurn() const { return speedTurn; }
    void SetSpeed(float value) { currentSpeed = value; }
    void ResetSpeed() { currentSpeed = speed; }
};
