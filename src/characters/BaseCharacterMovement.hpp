// The movement of a character as its controller sees it, whether a joystick or a navigation
// agent moves it. The controller hands over the settings on its creation and switches movement
// off while it places the character at a pump or a trampoline.
#pragma once

#include "characters/SettingsCharacter.hpp"
#include "platform/scene/Component.hpp"

#include <memory>
#include <utility>

// Inside this class and its subclasses `SettingsCharacter` names the property: spell the asset
// type `::SettingsCharacter` there.
class BaseCharacterMovement : public platform::Component
{
public:
    std::shared_ptr<::SettingsCharacter> settingsCharacter;

    const std::shared_ptr<::SettingsCharacter>& SettingsCharacter() const { return settingsCharacter; }
    void SetSettingsCharacter(std::shared_ptr<::SettingsCharacter> settings)
    {
        settingsCharacter = std::move(settings);
    }

    // Factor on the settings' current speed.
    virtual void SetSpeedModifier(float speedModifier) = 0;
    // Above 0 exactly while the character moves: the controller's signal that a transfer is over.
    virtual float CurrentSpeed() const = 0;
    virtual void ActivateMovement(bool isActive) = 0;
};
