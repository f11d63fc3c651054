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
        {
            // Named first: clang counts the dereference inside typeid as an evaluated side effect.
            const Component& component = *c;
            if (typeid(component) == typeid(Rigidbody) && c->Enabled())
                return static_cast<Rigidbody*>(c.get());
        }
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

collision::WorldShape Collider::ComputeWorldShape() const
{
    return ShapeAt(transform().LocalToWorld());
}

void Collider::GetShapeParams(ShapeParams& out) const
{
    switch (shapeType_)
    {
    case ShapeType::Box:
    {
        const auto& box = static_cast<const BoxCollider&>(*this);
        out[0] = box.center.x, out[1] = box.center.y, out[2] = box.center.z;
        out[3] = box.size.x, out[4] = box.size.y, out[5] = box.size.z;
        out[6] = out[7] = 0;
        return;
    }
    case ShapeType::Sphere:
    {
        const auto& sphere = static_cast<const SphereCollider&>(*this);
        out[0] = sphere.center.x, out[1] = sphere.center.y, out[2] = sphere.center.z;
        out[3] = sphere.radius;
        out[4] = out[5] = out[6] = out[7] = 0;
        return;
    }
    case ShapeType::Capsule:
    {
        const auto& capsule = static_cast<const CapsuleCollider&>(*this);
        out[0] = capsule.center.x, out[1] = capsule.center.y, out[2] = capsule.center.z;
        out[3] = capsule.radius;
        out[4] = capsule.height;
        out[5] = float(capsule.direction);
        out[6] = out[7] = 0;
        return;
    }
    }
}

collision::WorldShape BoxCollider::ShapeAt(const Mat4& m) const
{
    return collision::MakeBox(m, center, size);
}

collision::WorldShape SphereCollider::ShapeAt(const Mat4& m) const
{
    return collision::MakeSphere(m, center, radius);
}

collision::WorldShape CapsuleCollider::ShapeAt(const Mat4& m) const
{
    return collision::MakeCapsule(m, center, radius, height, direction);
}
} // namespace platform
