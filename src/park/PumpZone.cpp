/*
 * Passes an entering character this zone's transform and the pump through its own ActivatePump;
 * colliders without a character controller, and a missing pump, are ignored.
 */
#include "park/PumpZone.hpp"

#include "characters/BaseCharacterController.hpp"
#include "park/PumpController.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/scene/GameObject.hpp"

void PumpZone::onVolumeEnter(platform::Collider& other)
{
    BaseCharacterController* character = other.gameObject().GetComponent<BaseCharacterController>();
    PumpController* pump = pumpController.Get();
    if (character && pump)
        character->ActivatePump(transform(), *pump);
}
