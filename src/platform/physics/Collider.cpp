/*
 * Ties collider components to the physics world and turns their local fields into world shapes.
 * Enabling joins the world and disabling leaves it; between the two, a setter that changes a value
 * ends in ShapeChanged, which passes the news on. World shapes are built on request from the
 * transform's current matrix through the subclass's ShapeAt and are not stored here, so Bounds
 * repeats that work at each call.
 */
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

// Walks from this object up through its parents and returns at the first match, so a nearer body
// wins; a disabled one is passed over and the search goes on above it.
Rigidbody* Collider::AttachedRigidbody() const
{
    for (const Transform* t = &transform(); t; t = t->Parent())
        for (const auto& c : t->gameObject().Components())
        {
            // Named first: clang counts the dereference inside typeid as an evaluated side effect.
            const Component& component = *c;
            // typeid matches the exact class, which is what makes the static_cast valid; a class
            // derived from Rigidbody would not be found.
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

void Collider::ShapeChanged()
{
    if (slot_)
        GetEngine().Physics().Changed(*this);
}

collision::WorldShape Collider::ComputeWorldShape() const
{
    return ShapeAt(transform().LocalToWorld());
}

void Collider::GetShapeParams(ShapeParams& out) const
{
    // The downcasts hold because shapeType_ is const and each subclass's constructor passes its
    // own value. Each case fills the eight entries, so a reused array keeps no number from an
    // earlier call.
    switch (shapeType_)
    {
    case ShapeType::Box:
    {
        const auto& box = static_cast<const BoxCollider&>(*this);
        out[0] = box.center_.x, out[1] = box.center_.y, out[2] = box.center_.z;
        out[3] = box.size_.x, out[4] = box.size_.y, out[5] = box.size_.z;
        out[6] = out[7] = 0;
        return;
    }
    case ShapeType::Sphere:
    {
        const auto& sphere = static_cast<const SphereCollider&>(*this);
        out[0] = sphere.center_.x, out[1] = sphere.center_.y, out[2] = sphere.center_.z;
        out[3] = sphere.radius_;
        out[4] = out[5] = out[6] = out[7] = 0;
        return;
    }
    case ShapeType::Capsule:
    {
        const auto& capsule = static_cast<const CapsuleCollider&>(*this);
        out[0] = capsule.center_.x, out[1] = capsule.center_.y, out[2] = capsule.center_.z;
        out[3] = capsule.radius_;
        out[4] = capsule.height_;
        out[5] = float(capsule.direction_);
        out[6] = out[7] = 0;
        return;
    }
    }
}

collision::WorldShape BoxCollider::ShapeAt(const Mat4& m) const
{
    return collision::MakeBox(m, center_, size_);
}

collision::WorldShape SphereCollider::ShapeAt(const Mat4& m) const
{
    return collision::MakeSphere(m, center_, radius_);
}

collision::WorldShape CapsuleCollider::ShapeAt(const Mat4& m) const
{
    return collision::MakeCapsule(m, center_, radius_, height_, direction_);
}
} // namespace platform
