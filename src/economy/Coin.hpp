// A coin a visitor drops at each landing: it pops out of the visitor, grows while it jumps to a
// random spot around the trampoline's coin-drop point, then spins until the player's coin trigger
// picks it up, flies into the player and removes the whole clone.
//
// Sits on a child of the template's container root, beside a rigid body and a collider. The
// collider is off (and the body kinematic) while the coin drops or flies, so it can be picked up
// only while it waits, and only once.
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
    Ref<platform::Rigidbody> rigidBody;
    Ref<platform::Collider> _collider;

    void onCreated() override;
    void onStarted() override;

    void Spawn(Vec3 position, Vec3 positionDrop) override;
    void PickUp(platform::Transform& target, std::function<void(int)> endAnim) override;

    // Landed: physics and pick-up on, spinning without end.
    void PlayAnimRotate();

private:
    void KillTween();
    void SetPhysics(bool on);
    platform::Routine AnimPickUp(Ref<platform::Transform> target, std::function<void(int)> endAnim);
};
