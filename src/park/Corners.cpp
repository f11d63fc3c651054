/*
 * Enlarges the corner markers by a tenth when the player enters the volume and returns them to
 * their first size when the player leaves. That size is read once at creation, and both tweens aim
 * at values derived from it, not at the current scale, so entering again in the middle of a tween
 * does not make the markers grow further.
 */
#include "park/Corners.hpp"

#include "characters/PlayerController.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/tween/TweenManager.hpp"

namespace
{
constexpr float EnlargedScale = 1.1f;
constexpr float ScaleDuration = 0.2f;

bool IsPlayer(platform::Collider& other)
{
    return other.gameObject().GetComponent<PlayerController>() != nullptr;
}
} // namespace

void Corners::onCreated()
{
    if (platform::Transform* markers = corners.Get())
        defaultScale = markers->LocalScale();
}

void Corners::onVolumeEnter(platform::Collider& other)
{
    platform::Transform* markers = corners.Get();
    if (markers && IsPlayer(other))
        GetEngine().Tweens().Scale(*markers, defaultScale * EnlargedScale, ScaleDuration);
}

void Corners::onVolumeExit(platform::Collider& other)
{
    platform::Transform* markers = corners.Get();
    if (markers && IsPlayer(other))
        GetEngine().Tweens().Scale(*markers, defaultScale, ScaleDuration);
}
