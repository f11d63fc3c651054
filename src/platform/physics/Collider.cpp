#include "platform/physics/Collider.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/physics/Geometry.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/GameObject.hpp"

namespace platform
{
Collider::~Collider()
{
    // Only reachable without onDisabled if the scene skipped it; never leave a dangling slot.
    if (slot_)
        GetEngine().Physics().Forget(*this);
}

platform::Bounds Collider::Bounds() const
{
    return ComputeWorldShape().bounds;
}

Rigidbody* Collider::AttachedRigidbody() const
{
    for (const Transform* t = &transform(); t; t = t->Parent())
        for (const auto& c : t->gameObject().Components())
            if (typeid(*c) == typeid(Rigidbody) && c->Enabled())
                return static_cast<Rigidbody*>(c.get());
    return nullptr;
}

void Collider::onEnabled()
{
    GetEngine().Physics().Join(*this);
}

void Collider::onDisabled()
{
    GetEngine().Physics().Leave(*this);
}

collision::WorldShape BoxCollider::ComputeWorldShape() const
{
    return collision::MakeBox(transform().LocalToWorld(), center, size);
}

collision::WorldShape SphereCollider::ComputeWorldShape() const
{
    return collision::MakeSphere(transform().LocalToWorld(), center, radius);
}

collision::WorldShape CapsuleCollider::ComputeWorldShape() const
{
    return collision::MakeCapsule(transform().LocalToWorld(), center, radius, height, direction);
}
} // namespace platform
