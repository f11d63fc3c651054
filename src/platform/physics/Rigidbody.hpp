// A rigid body: makes its object and the colliders below it move as one under velocity and
// gravity, and be pushed out of solid colliders.
//
// Dynamic (not kinematic): each physics step adds gravity to `velocity` when `useGravity` is on,
// moves the object by `velocity` × step, then pushes it out of the solid colliders it overlaps
// and cancels the part of `velocity` that points into them. No rotation, friction or bounce.
// Kinematic: moved by code only; its solid colliders push dynamic bodies like static ones.
// A disabled rigid body is no body at all: its colliders become static.
#pragma once

#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "platform/scene/Component.hpp"

#include <cstdint>

namespace platform
{
class PhysicsWorld;
class Registry;
using RigidbodyHandle = Handle<struct RigidbodyTag>;

class Rigidbody final : public Component
{
public:
    Vec3 velocity;
    bool useGravity = true;
    // Behind a setter: the physics world keeps its dynamic bodies in a list rather than asking
    // every body each step.
    bool IsKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);

    ~Rigidbody() override;
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class PhysicsWorld;
    friend void RegisterPhysicsTypes(Registry&);
    bool isKinematic_ = false;
    RigidbodyHandle slot_; // in the physics world while this body is in it
};
} // namespace platform
