#include "platform/assets/Registry.hpp"
#include "platform/physics/Physics.hpp"

namespace platform
{
void RegisterPhysicsTypes(Registry& registry)
{
    registry.AddBase<Collider>("Collider")
        .Field("isTrigger", &Collider::isTrigger)
        .Field("layer", &Collider::layer)
        .Range(0, 31)
        .Field("isObstacle", &Collider::isObstacle)
        .Field("isWalkable", &Collider::isWalkable);
    registry.AddComponent<BoxCollider>("BoxCollider")
        .Base<Collider>()
        .Field("center", &BoxCollider::center)
        .Field("size", &BoxCollider::size)
        .Min(0);
    registry.AddComponent<SphereCollider>("SphereCollider")
        .Base<Collider>()
        .Field("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius)
        .Min(0);
    registry.AddComponent<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius)
        .Min(0)
        .Field("height", &CapsuleCollider::height)
        .Min(0)
        .Field("direction", &CapsuleCollider::direction)
        .Range(0, 2);
    registry.AddComponent<Rigidbody>("Rigidbody")
        .Field("velocity", &Rigidbody::velocity)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic);
}
} // namespace platform
