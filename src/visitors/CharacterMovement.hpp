// Moves a computer-controlled character (visitor or worker) over the walkable mesh with the
// navigation agent on its own scene object. Switching the agent off lets the owner place the
// character by hand, on a trampoline's jump point for instance.
#pragma once

#include "characters/BaseCharacterMovement.hpp"
#include "common/Event.hpp"
#include "common/Handle.hpp"
#include "common/Math.hpp"

namespace platform
{
class NavMeshAgent;
}

class CharacterMovement : public BaseCharacterMovement
{
public:
    Ref<platform::NavMeshAgent> navMeshAgent;
    float speedModifier = 1;
    // Offered to owners that want to hear of arrivals; nothing raises it yet.
    Event<> OnFinishMove;

    void onCreated() override;
    // The stored modifier is deliberately not applied here: a character starts at the plain
    // settings speed until its controller next sets a modifier.
    void onStarted() override;

    // Ignored while the agent is off: nothing is kept for later.
    void Move(Vec3 position);
    void ActivateMovement(bool isActive) override;
    // Arrived at the last destination, or as near as other agents crowding it allow: never while
    // the agent is off or still planning.
    bool IsEndRun() const;
    // The agent's speed as a fraction of its top speed; 0 / 0 (a top speed of 0) is NaN, which
    // owners read as standing because it is not above 0.
    float CurrentSpeed() const override;
    void SetSpeedModifier(float value) override;
    // Re-applies the shared settings' current speed, keeping this character's slow-down.
    void UpdateSpeed();
};
