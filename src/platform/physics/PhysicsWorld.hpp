// The physics world: rigid-body motion, solid contacts, trigger volumes and ray casts.
//
// Each fixed step (the engine calls PhysicsStep, then TriggerEvents):
//   1. dynamic bodies integrate: velocity += gravity × dt (with useGravity), then
//      position += velocity × dt; kinematic bodies are left to code;
//   2. every collider is taken where its transform stands, so colliders moved by code, tweens
//      or agents are seen where they are;
//   3. solid contacts: a dynamic body's solid colliders are pushed out of static and kinematic
//      solid colliders along the axis of least penetration, and the velocity into the contact
//      is cancelled; two dynamic bodies are pushed apart by half each and their approaching
//      velocities cancel. No rotation, friction or restitution, and no continuous collision:
//      keep solid colliders thicker than a body travels in one step;
//   4. trigger volumes: every pair of colliders that overlap (touching within 1 mm counts) and of
//      which at least one is a trigger, bodies or none, is compared with the last step's pairs.
// Two colliders on the same object, or belonging to the same rigid body, never pair.
//
// Trigger events (TriggerEvents), computed for the whole step first, then delivered in the
// order the overlaps began (those beginning in one step: in the order their colliders joined):
//   onVolumeEnter  on the first step of an overlap;
//   onVolumeStay   on every later step of it (not on the step of the enter);
//   onVolumeExit   on the first step without it.
// Each goes to both sides, the collider that joined the world first first, with the other
// collider as argument: to the components of the collider's own object and then, when it is
// another object, of its attached rigid body's object. Only components that are enabled and on
// an active object receive them, and only those whose type overrides the hook. Objects waiting
// for destruction keep receiving them until they are swept. Hooks may move, enable, disable or
// destroy anything while events are delivered.
//
// A collider that leaves the world (disabled, its object deactivated, or destroyed, which runs
// onDisabled before the object is swept) ends its overlaps at once, inside the call that made it
// leave: each side that heard the enter hears the exit, except objects that are inactive or
// waiting for destruction, and an overlap whose enter was not yet delivered ends silently. The
// events of that pair still queued for the step are dropped. A destroyed collider is therefore
// never passed to a hook after it is gone. Enabling it again is a new overlap.
//
// Cost: a step is linear in the colliders that moved or were changed and their neighbours (a grid
// on x, z), plus a bit per collider; it allocates nothing once its tables have grown.
// A ray cast tests every collider where it stands.
#pragma once

#include "common/Math.hpp"
#include "platform/loop/Engine.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace platform
{
class Collider;
class Rigidbody;

struct RaycastHit
{
    Vec3 point;
    Vec3 normal; // of the surface at `point`, facing the ray's origin side
    float distance = 0;
    Collider* collider = nullptr; // valid this frame
};

class PhysicsWorld final : public EngineSystem
{
public:
    static constexpr uint32_t AllLayers = 0xffffffffu;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    // How close two colliders must come for a trigger overlap to count.
    static constexpr float TouchSlop = 1e-3f;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec3 Gravity() const { return gravity_; }
    void SetGravity(Vec3 g) { gravity_ = g; }
    // The broadphase cell edge in metres: about the size of the common collider.
    float CellSize() const;
    void SetCellSize(float metres);
    // Passes over the contacts of one step; more settle stacks of bodies better.
    int ContactIterations() const { return contactIterations_; }
    void SetContactIterations(int n) { contactIterations_ = n < 1 ? 1 : n; }

    // The nearest collider the ray enters within `maxDistance`, on a layer of `layerMask` (bit i
    // is layer i). Triggers are skipped unless asked for; a ray that starts inside a collider
    // does not hit it. A zero direction hits nothing.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = Infinity,
                                      uint32_t layerMask = AllLayers, bool includeTriggers = false) const;
    // Every collider the ray enters, nearest first.
    std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = Infinity,
                                       uint32_t layerMask = AllLayers, bool includeTriggers = false) const;

    // Colliders and bodies in the world (enabled and active), and trigger overlaps under way.
    size_t ColliderCount() const;
    size_t BodyCount() const;
    size_t OverlapCount() const;
    // Replaces `out` with the colliders in the world, for drawing them (the debug overlay).
    void GetColliders(std::vector<const Collider*>& out) const;

    void PhysicsStep(float dt) override;
    void TriggerEvents() override;

private:
    friend class Collider;
    friend class Rigidbody;
    struct State;

    void Join(Collider& c);
    void Leave(Collider& c);
    void Forget(Collider& c);
    void Join(Rigidbody& b);
    void Leave(Rigidbody& b);
    // A collider's shape or trigger switch, or a body's kinematic switch, was set.
    void Changed(Collider& c);
    void Changed(Rigidbody& b);

    std::unique_ptr<State> s_;
    Vec3 gravity_{0, -9.81f, 0};
    int contactIterations_ = 4;
};
} // namespace platform
