/*
 * Turns stick axes into a velocity and a heading, and keeps the axes so CurrentSpeed can tell
 * steering from drifting. The velocity is set outright on each Move, so a centred stick stops the
 * body at the next call. Switching movement on or off clears both axes and velocity, and while it
 * is off Move changes nothing.
 */
#include "characters/PlayerMovement.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Transform.hpp"

#include <algorithm>
#include <cmath>

using platform::Rigidbody;

namespace
{
constexpr float DegreesPerRadian = 57.29578f;
}

void PlayerMovement::onCreated()
{
    _rigidbody = GetComponent<Rigidbody>();
}

void PlayerMovement::Move(float horizontalAxis, float verticalAxis)
{
    if (!isActivateMovement)
        return;
    horizontal = horizontalAxis;
    vertical = verticalAxis;

    const ::SettingsCharacter* settings = settingsCharacter.get();
    if (!settings)
        return;
    if (Rigidbody* body = _rigidbody.Get())
    {
        const float s = settings->Speed() * speedModifier;
        // Only the ground plane is driven: gravity and jumps keep their vertical speed.
        body->velocity = Vec3(s * horizontal, body->velocity.y, s * vertical);
    }

    // With a centred stick the last heading is kept; atan2(0, 0) would turn the character towards
    // +z.
    if (horizontal != 0 || vertical != 0)
    {
        // The horizontal axis comes first, so the angle is measured from +z towards +x: input (1,
        // 0) gives 90 degrees.
        const float angle = std::atan2(horizontal, vertical) * DegreesPerRadian;
        const Quat target = Quat::AngleAxis(angle, Vec3::Up());
        // A share of the remaining turn: a SpeedTurn of 10 and a step of 0.02 cover a fifth of it.
        // The cap makes a long step end on the target.
        const float fraction = std::min(settings->SpeedTurn() * GetEngine().Time().deltaTime, 1.0f);
        transform().SetRotation(Slerp(transform().Rotation(), target, fraction));
    }
}

float PlayerMovement::CurrentSpeed() const
{
    // Checked before the velocity, so a body that is pushed while the stick rests still reads as
    // standing.
    if (horizontal == 0 && vertical == 0)
        return 0;
    const Rigidbody* body = _rigidbody.Get();
    if (!body)
        return 0;
    const float planar = Vec3(body->velocity.x, 0, body->velocity.z).Length();
    return std::min(planar, 1.0f);
}

void PlayerMovement::ActivateMovement(bool isActive)
{
    isActivateMovement = isActive;
    if (Rigidbody* body = _rigidbody.Get())
        body->velocity = Vec3::Zero();
    horizontal = 0;
    vertical = 0;
}
