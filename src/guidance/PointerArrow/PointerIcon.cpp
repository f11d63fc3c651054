/*
 * Animates one icon: tweens scale it in and out while the physics step glides it towards the last
 * position given. The flag rises at once in Show but falls only when a shrink completes, so the
 * icon keeps gliding while it shrinks.
 */
#include "guidance/PointerArrow/PointerIcon.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/tween/TweenManager.hpp"

namespace PointerArrow
{
void PointerIcon::onCreated()
{
    transform().SetLocalScale(Vec3::Zero());
}

void PointerIcon::onPhysicsStep()
{
    if (!isShow)
        return;
    platform::Transform& t = transform();
    const Vec3 current = t.Position();
    // With smooth at 0.2, 100 pixels left become 80, then 64.
    t.SetPosition(current + (targetPosition - current) * Clamp01(smooth));
}

void PointerIcon::Show()
{
    if (isShow)
        return;
    isShow = true;
    GetEngine().Tweens().Scale(transform(), Vec3::One(), ScaleDuration);
}

void PointerIcon::Hide()
{
    if (!isShow)
        return;
    Ref<PointerIcon> self(this);
    GetEngine()
        .Tweens()
        .Scale(transform(), Vec3::Zero(), ScaleDuration)
        .OnComplete(
            [self]
            {
                if (PointerIcon* icon = self.Get())
                    icon->isShow = false;
            });
}

void PointerIcon::SetPosition(Vec3 position, Quat rotation)
{
    if (!isShow)
        return;
    targetPosition = position;
    transform().SetRotation(rotation);
}
} // namespace PointerArrow
