/*
 * Describes the collider and rigid body fields to the registry by name and member pointer, with
 * limits chained after the field they bound, so data files can set them.
 */
#include "platform/assets/Registry.hpp"
#include "platform/physics/Physics.hpp"

namespace platform
{
void RegisterPhysicsTypes(Registry& registry)
{
    // The shapes below share these fields through Base. Layer stops at 31 because ray casts test
    // it as a bit of a 32-bit mask: layer 5 is hit when bit 5 is set.
    registry.AddBase<Collider>("Collider")
        .Field("isTrigger", &Collider::isTrigger_)
        .Field("layer", &Collider::layer)
        .Range(0, 31)
        .Field("isObstacle", &Collider::isObstacle)
        .Field("isWalkable", &Collider::isWalkable);
    registry.AddComponent<BoxCollider>("BoxCollider")
        .Base<Collider>()
        .Field("center", &BoxCollider::center_)
        .Field("size", &BoxCollider::size_)
        .Min(0);
    registry.AddComponent<SphereCollider>("SphereCollider")
        .Base<Collider>()
        .Field("center", &SphereCollider::center_)
        .Field("radius", &SphereCollider::radius_)
        .Min(0);
    registry.AddComponent<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Field("center", &CapsuleCollider::center_)
        .Field("radius", &CapsuleCollider::radius_)
        .Min(0)
        .Field("height", &CapsuleCollider::height_)
        .Min(0)
        .Field("direction", &CapsuleCollider::direction_)
        .Range(0, 2);
    // A body's kinematic switch is read when it joins the world, so a value loaded before then
    // needs no change notice.
    registry.AddComponent<Rigidbody>("Rigidbody")
        .Field("velocity", &Rigidbody::velocity)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic_);
}
} // namespace platform
