// The physics facility: rigid bodies, colliders, trigger volumes and ray casts.
//
//   Rigidbody                        velocity, gravity and kinematic switches
//   BoxCollider, SphereCollider,     shapes in local space, trigger flag, layer, world bounds
//   CapsuleCollider (Collider)
//   PhysicsWorld (Engine::Physics()) the step, trigger events, ray casts, gravity
//
// The rules (which body a collider belongs to, when enter, stay and exit fire and to whom)
// are written in PhysicsWorld.hpp and Collider.hpp.
#pragma once

#include "platform/physics/Bounds.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"

namespace platform
{
class Registry;
// Makes the colliders and the rigid body loadable from data files.
void RegisterPhysicsTypes(Registry& registry);
} // namespace platform
