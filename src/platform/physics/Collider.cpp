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

void BoxCollider::GetShapeParams(ShapeParams& out) const
{
    out[0] = center.x, out[1] = center.y, out[2] = center.z;
    out[3] = size.x, out[4] = size.y, out[5] = size.z;
    out[6] = out[7] = 0;
}

collision::WorldShape BoxCollider::ShapeAt(const Mat4& m) const
{
    return collision::MakeBox(m, center, size);
}

void SphereCollider::GetShapeParams(ShapeParams& out) const
{
    out[0] = center.x, out[1] = center.y, out[2] = center.z;
    out[3] = radius;
    out[4] = out[5] = out[6] = out[7] = 0;
}

collision::WorldShape SphereCollider::ShapeAt(const Mat4& m) const
{
    return collision::MakeSphere(m, center, radius);
}

void CapsuleCollider::GetShapeParams(ShapeParams& out) const
{
    out[0] = center.x, out[1] = center.y, out[2] = center.z;
    out[3] = radius;
    out[4] = height;
    out[5] = float(direction);
    out[6] = out[7] = 0;
}

collision::WorldShape CapsuleCollider::ShapeAt(const Mat4& m) const
{
    return collision::MakeCapsule(m, center, radius, height, direction);
}
} // namespace platform
