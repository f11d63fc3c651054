// Colliders: the shapes the physics world tests for contacts, trigger volumes and ray hits.
//
// A collider's centre and size are in its object's local space: they follow the transform's
// position and rotation and are scaled by its lossy scale. Boxes keep their rotation (overlaps
// and contacts test oriented boxes); `Bounds()` is the world-space box around the shape.
//
// Ownership of colliders by rigid bodies: a collider belongs to the nearest enabled `Rigidbody`
// on its own object or above it in the hierarchy; a collider with none is static. Two colliders
// of the same body, or of the same object, never interact.
//
// The component's enabled flag is the collider's: a disabled collider, or one on an inactive
// object, is not in the world at all (no contacts, no trigger events, no ray hits).
#pragma once

#include "common/Handle.hpp"
#include "platform/physics/Bounds.hpp"
#include "platform/scene/Component.hpp"

#include <cstdint>

namespace platform
{
namespace collision
{
struct WorldShape;
}
class PhysicsWorld;
class Registry;
class Rigidbody;
using ColliderHandle = Handle<struct ColliderTag>;

class Collider : public Component
{
public:
    ~Collider() override;

    // A trigger volume reports overlaps (onVolumeEnter/Stay/Exit) and never pushes anything.
    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger) { Set(isTrigger_, trigger); }
    // 0..31; ray casts select colliders by a mask of layers.
    int layer = 0;
    // Read by the navigation mesh builder: the volume is carved out of the walkable area.
    bool isObstacle = false;
    // Read by the navigation mesh builder: the shape's upward faces are floor agents walk on.
    bool isWalkable = false;

    // The world-space box around the shape where the transform stands now.
    platform::Bounds Bounds() const;
    // The nearest enabled rigid body on this object or an ancestor; null for a static collider.
    Rigidbody* AttachedRigidbody() const;

    // The shape in world space where the transform stands now (for the physics world).
    collision::WorldShape ComputeWorldShape() const;

    void onEnabled() final;
    void onDisabled() final;

protected:
    // The shape's fields are behind setters so that the physics world hears of a change instead
    // of reading every still collider each step to find one; setting the value it has tells no one.
    template <class T>
    void Set(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        ShapeChanged();
    }
    void ShapeChanged();

    enum class ShapeType : uint8_t
    {
        Box,
        Sphere,
        Capsule,
    };
    explicit Collider(ShapeType type) : shapeType_(type) {}

    // The fields that size the shape, padded with zeros: the physics world compares them with
    // the last step's to skip colliders that did not change. Not virtual: every step asks every
    // collider, and the table pointer lies a cache line away from the fields.
    using ShapeParams = float[8];
    void GetShapeParams(ShapeParams& out) const;
    virtual collision::WorldShape ShapeAt(const Mat4& localToWorld) const = 0;

private:
    friend class PhysicsWorld;
    friend void RegisterPhysicsTypes(Registry&);
    bool isTrigger_ = false;
    const ShapeType shapeType_;
    ColliderHandle slot_; // in the physics world while this collider is in it
};

class BoxCollider final : public Collider
{
public:
    BoxCollider() : Collider(ShapeType::Box) {}
    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 center) { Set(center_, center); }
    Vec3 Size() const { return size_; }
    void SetSize(Vec3 size) { Set(size_, size); }

protected:
    collision::WorldShape ShapeAt(const Mat4& localToWorld) const override;

private:
    friend class Collider;
    friend void RegisterPhysicsTypes(Registry&);
    Vec3 center_;
    Vec3 size_{1, 1, 1};
};

class SphereCollider final : public Collider
{
public:
    SphereCollider() : Collider(ShapeType::Sphere) {}
    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 center) { Set(center_, center); }
    float Radius() const { return radius_; }
    void SetRadius(float radius) { Set(radius_, radius); }

protected:
    collision::WorldShape ShapeAt(const Mat4& localToWorld) const override;

private:
    friend class Collider;
    friend void RegisterPhysicsTypes(Registry&);
    Vec3 center_;
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider
{
public:
    static constexpr int AxisX = 0, AxisY = 1, AxisZ = 2;

    CapsuleCollider() : Collider(ShapeType::Capsule) {}
    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 center) { Set(center_, center); }
    float Radius() const { return radius_; }
    void SetRadius(float radius) { Set(radius_, radius); }
    // End to end, caps included; a height below twice the radius makes a sphere.
    float Height() const { return height_; }
    void SetHeight(float height) { Set(height_, height); }
    // AxisX, AxisY or AxisZ of the object.
    int Direction() const { return direction_; }
    void SetDirection(int axis) { Set(direction_, axis); }

protected:
    collision::WorldShape ShapeAt(const Mat4& localToWorld) const override;

private:
    friend class Collider;
    friend void RegisterPhysicsTypes(Registry&);
    Vec3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = AxisY;
};
} // namespace platform
