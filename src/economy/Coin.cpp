/*
 * Takes a coin from its drop through its wait to its collection. Spawn moves it with a tween
 * sequence, CoinSpin turns it while it waits, and PickUp starts a routine that flies it to the
 * target. Spawn and PickUp first kill the current tween and leave the spin, so neither goes on
 * changing the transform beneath the new movement. `waiting_` records that the coin should spin,
 * while `spinPlace_` tells whether it has joined CoinSpin; the two differ while a waiting coin is
 * disabled.
 */
#include "economy/Coin.hpp"

#include "common/Random.hpp"
#include "economy/CoinSpin.hpp"
#include "economy/CoinStats.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/tween/TweenManager.hpp"

#include <algorithm>
#include <utility>

namespace
{
// Draws points in the square from -1 to 1 until one falls inside the circle, which keeps the
// spread even; about 79 in 100 draws are accepted.
Vec2 InsideUnitCircle(Random& random)
{
    while (true)
    {
        const Vec2 p(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
        if (p.SqrLength() <= 1)
            return p;
    }
}
} // namespace

void Coin::onCreated()
{
    rigidBody = GetComponent<platform::Rigidbody>();
    _collider = GetComponent<platform::Collider>();
    // Spawn shrinks the coin to nothing and grows it back to this size, so it has to be read
    // before the first drop.
    scale = transform().LocalScale();
}

void Coin::onStarted()
{
    if (landedAtStart)
        PlayAnimRotate();
}

void Coin::onEnabled()
{
    if (waiting_)
        GetEngine().Service<CoinSpin>().Add(*this, GetEngine().Tweens());
}

void Coin::onDisabled()
{
    // Leaves `waiting_` as it is, so a coin disabled during its wait joins the spin again in
    // onEnabled.
    if (spinPlace_ >= 0)
        GetEngine().Service<CoinSpin>().Remove(*this, GetEngine().Tweens());
}

void Coin::StartSpin()
{
    waiting_ = true;
    // A disabled coin just keeps the flag; onEnabled does the joining later.
    if (IsActiveAndEnabled())
        GetEngine().Service<CoinSpin>().Add(*this, GetEngine().Tweens());
}

void Coin::StopSpin()
{
    waiting_ = false;
    if (spinPlace_ >= 0)
        GetEngine().Service<CoinSpin>().Remove(*this, GetEngine().Tweens());
}

void Coin::KillTween()
{
    if (currentTween)
    {
        GetEngine().Tweens().Kill(currentTween);
        currentTween = {};
    }
}

void Coin::SetPhysics(bool on)
{
    if (platform::Collider* collider = _collider.Get())
        collider->SetEnabled(on);
    if (platform::Rigidbody* body = rigidBody.Get())
    {
        // Kinematic whichever way `on` goes: the switch affects the collider alone.
        body->SetKinematic(true);
        body->velocity = Vec3();
    }
}

void Coin::Spawn(Vec3 position, Vec3 positionDrop)
{
    KillTween();
    StopSpin();
    // Measured before the collider goes off and the coin shrinks: the bounds of a disabled or
    // zero-sized collider say nothing about the coin's own height.
    const float h = _collider ? _collider->Bounds().Size().y : 0.0f;
    SetPhysics(false);
    platform::Transform& self = transform();
    self.SetLocalScale(Vec3(0, 0, 0));
    self.SetPosition(position);

    Random& random = Random::Global();
    const Vec2 point = InsideUnitCircle(random);
    // A point almost at the centre has no usable direction, so the coin then lands right at the
    // drop point.
    const Vec2 direction = point.Length() <= 0.00001f ? Vec2(0, 0) : point.Normalized();
    // The distance is drawn apart from the direction. With a drop point of (10, 3, 20), direction
    // (0.6, 0.8), r = 2 and a height of 0.4, the coin lands at (11.6, 0.2, 21.2).
    const float r = random.Range(minMaxRadius.x, minMaxRadius.y);
    // Rests on the ground (height 0) whatever height the drop point has.
    const Vec3 landing(positionDrop.x + direction.y * r, h * 0.5f, positionDrop.z + direction.x * r);

    auto& tweens = GetEngine().Tweens();
    // Growth and jump start together: with `durationAnim` 1 the coin is full size at 0.5 and lands
    // at 1, when the completion call makes it collectable.
    currentTween = tweens.Sequence()
                       .Append(tweens.Scale(self, scale, durationAnim * 0.5f))
                       .Join(tweens.Jump(self, landing, jumpPower, 1, durationAnim))
                       .SetLink(this)
                       .OnComplete(
                           [this]
                           {
                               GetEngine().Audio().Play("CoinDrop", transform().Position());
                               PlayAnimRotate();
                           })
                       .Play();
    ++GetEngine().Service<CoinStats>().coinsDropped;
}

void Coin::PlayAnimRotate()
{
    SetPhysics(true);
    KillTween();
    // Has to come before StartSpin, because CoinSpin takes the rotation it finds on joining as the
    // coin's starting point.
    Turning().SetLocalRotation(Quat::Identity());
    StartSpin();
}

void Coin::PickUp(platform::Transform& target, std::function<void(int)> endAnim)
{
    KillTween();
    StopSpin();
    SetPhysics(false);
    StartRoutine(AnimPickUp(Ref<platform::Transform>(&target), std::move(endAnim)));
}

platform::Routine Coin::AnimPickUp(Ref<platform::Transform> target, std::function<void(int)> endAnim)
{
    platform::Transform& self = transform();
    const Vec3 startPosition = self.Position();
    const Vec3 startScale = self.LocalScale();
    const float duration = durationAnim * 0.5f;
    // Where the target was last seen, should it go away during the flight.
    Vec3 targetPosition = target ? target->Position() : startPosition;
    float time = 0;
    // A duration of zero skips the loop, which also keeps the division below from meeting a zero.
    while (time < duration)
    {
        const float f = std::clamp(time / duration, 0.0f, 1.0f);
        if (target)
            targetPosition = target->Position();
        self.SetLocalScale(startScale + (Vec3(0, 0, 0) - startScale) * f);
        self.SetPosition(startPosition + (targetPosition - startPosition) * f);
        time += GetEngine().Time().frameDeltaTime;
        co_await platform::NextFrame();
    }
    // The loop ends once the time is up, without a step at the full fraction, so the arrival is
    // set here from a last look at the target.
    if (target)
        targetPosition = target->Position();
    self.SetPosition(targetPosition);
    self.SetLocalScale(Vec3(0, 0, 0));
    ++GetEngine().Service<CoinStats>().coinsCollected;
    GetEngine().Audio().Play("CoinPickUp", targetPosition);
    if (endAnim)
        endAnim(countPrice);
    // A coin with a parent has that parent destroyed in its place, so it must not be put under an
    // object meant to stay.
    platform::Transform* parent = self.Parent();
    GetScene().Destroy(parent ? &parent->gameObject() : &gameObject());
}
