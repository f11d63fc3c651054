// A coin a visitor drops at each landing: it pops out of the visitor, grows while it jumps to a
// random spot around the trampoline's coin-drop point, then spins until the player's coin trigger
// picks it up, flies into the player and removes the whole clone.
//
// Sits on the clone's root, beside a kinematic rigid body and a trigger collider, with its mesh
// on a child (`spin`). The collider is off while the coin drops or flies, so it can be picked up
// only while it waits, and only once. Code alone places a coin, so the body is always kinematic,
// and while it waits only the mesh turns: a park lays out thousands of waiting coins, and a
// trigger that neither rides a dynamic body nor turns is one the physics step does not look at
// again. Without `spin` the coin turns itself, collider and all.
#pragma once

#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "economy/ICoin.hpp"
#include "platform/routines/Routine.hpp"
#include "platform/scene/Component.hpp"

#include <functional>

namespace platform
{
class Collider;
class Rigidbody;
class Transform;
} // namespace platform

class Coin : public platform::Component, public ICoin
{
public:
    int countPrice = 1;
    // The drop jump; the pop-up growth and the pick-up flight each take half of it.
    float durationAnim = 1;
    float jumpPower = 1;
    // (minimum, maximum) distance of the landing spot from the drop point.
    Vec2 minMaxRadius{0, 1};
    // Placed by the scene's data as already landed: it spins and can be picked up from the start.
    bool landedAtStart = false;
    TweenHandle currentTween;
    // Full size, as the template gives it.
    Vec3 scale{1, 1, 1};
    // What turns while the coin waits: the mesh's object, or the coin's own when unset.
    Ref<platform::Transform> spin;
    Ref<platform::Rigidbody> rigidBody;
    Ref<platform::Collider> _collider;

    void onCreated() override;
    void onStarted() override;
    void onEnabled() override;
    void onDisabled() override;

    void Spawn(Vec3 position, Vec3 positionDrop) override;
    void PickUp(platform::Transform& target, std::function<void(int)> endAnim) override;

    // Landed: physics and pick-up on, spinning without end (CoinSpin.hpp).
    void PlayAnimRotate();

private:
    friend class CoinSpin;

    platform::Transform& Turning() { return spin ? *spin : transform(); }
    void StartSpin();
    void StopSpin();
    void KillTween();
    void SetPhysics(bool on);
    platform::Routine AnimPickUp(Ref<platform::Transform> target, std::function<void(int)> endAnim);

    bool waiting_ = false; // landed and not picked up: spins while enabled
    int spinPlace_ = -1;   // in the engine's CoinSpin
};
