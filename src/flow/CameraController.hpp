// Pulls the player's follow camera back as the player inflates, so the growing body stays in
// view: the follow offset glides between the offset for an empty player and the one for a full
// player. A new change starts from wherever the offset stands.
#pragma once

#include "characters/ICameraOffset.hpp"
#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "platform/scene/Component.hpp"

namespace platform
{
class FollowCamera;
}

class CameraController : public platform::Component, public ICameraOffset
{
public:
    // The camera that follows the player.
    Ref<platform::FollowCamera> playerCamera;
    Vec3 defaultFollowOffset;
    Vec3 endFollowOffset;
    // The component whose follow body holds the offset that is tweened: the follow body lives
    // inside the follow camera, so the camera is what is kept.
    Ref<platform::FollowCamera> transposerPlayerCamera;
    TweenHandle currentTween;

    void onCreated() override;

    // `interpolate` is the fill level, clamped to 0 … 1; the offset gets there in 0.5 s.
    void SetFollowOffset(float interpolate) override;
};
