/*
 * Keeps the physics world's roster in step with the body: enabling joins, disabling leaves, and
 * destruction leaves only if `slot_` shows the body is still in.
 */
#include "platform/physics/Rigidbody.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/physics/PhysicsWorld.hpp"

namespace platform
{
Rigidbody::~Rigidbody()
{
    if (slot_)
        GetEngine().Physics().Leave(*this);
}

void Rigidbody::onEnabled()
{
    GetEngine().Physics().Join(*this);
}

void Rigidbody::onDisabled()
{
    GetEngine().Physics().Leave(*this);
}

void Rigidbody::SetKinematic(bool kinematic)
{
    if (kinematic == isKinematic_)
        return;
    // Stored before `Changed`, so the world sees the new value.
    isKinematic_ = kinematic;
    if (slot_)
        GetEngine().Physics().Changed(*this);
}
} // namespace platform
