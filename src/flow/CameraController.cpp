/*
 * Turns a fill level into a target follow offset and tweens the camera there, keeping one running
 * tween that each call replaces.
 */
#include "flow/CameraController.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/render/FollowCamera.hpp"
#include "platform/tween/TweenManager.hpp"

#include <algorithm>

namespace
{
constexpr float OffsetDuration = 0.5f;
}

void CameraController::onCreated()
{
    transposerPlayerCamera = playerCamera;
}

void CameraController::SetFollowOffset(float interpolate)
{
    auto& tweens = GetEngine().Tweens();
    // Without this, the earlier tween would go on writing the same offset as the new one.
    tweens.Kill(currentTween);

    // Written so that a NaN fill level aims at the default offset instead of spreading NaN.
    const float t = interpolate > 0 ? std::min(interpolate, 1.0f) : 0.0f;
    // Linear blend: from (0, 10, -10) to (0, 14, -18), a level of 0.25 gives (0, 11, -12).
    const Vec3 target = defaultFollowOffset + (endFollowOffset - defaultFollowOffset) * t;

    Ref<platform::FollowCamera> body = transposerPlayerCamera;
    currentTween = tweens.Sequence()
                       .Append(tweens
                                   .To([body] { return body->FollowOffset(); },
                                       [body](Vec3 v) { body->SetFollowOffset(v); }, target, OffsetDuration)
                                   .SetLink(body.Get()))
                       .SetLink(this)
                       .Play();
}
