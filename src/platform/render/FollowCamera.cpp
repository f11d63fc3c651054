/*
 * Eases the object towards target plus offset; `snapped_` records whether the current target has
 * been reached once, so a new one is jumped to.
 */
#include "platform/render/FollowCamera.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/scene/Transform.hpp"

#include <cmath>

namespace platform
{
void FollowCamera::SetTarget(Transform* t)
{
    if (t != target.Get())
        snapped_ = false;
    target.Reset(t);
}

void FollowCamera::Snap()
{
    Follow(0, true);
}

void FollowCamera::onLateFrame()
{
    Follow(GetEngine().Time().frameDeltaTime, !snapped_);
}

void FollowCamera::Follow(float dt, bool snap)
{
    const Transform* t = target.Get();
    if (!t)
        return;
    Transform& self = transform();
    const Vec3 goal = t->Position() + followOffset;
    Vec3 at = goal;
    if (!snap && damping > 0)
    {
        // ln(0.01): the residual left after `damping` seconds.
        const float k = 1.0f - std::exp(-4.605170186f * dt / damping);
        // Independent of frame rate for a still goal: with damping 1, a step of 0.5 s closes 90%,
        // and two leave 0.1 × 0.1 = 1%.
        at = self.Position() + (goal - self.Position()) * k;
    }
    self.SetPosition(at);
    // Aimed after the move, since the direction depends on the new position.
    if (lookAtTarget)
        self.LookAt(t->Position());
    snapped_ = true;
}
} // namespace platform
