// A virtual camera that follows a target: each frame, once everything else has moved (in
// onLateFrame), it moves its own object to the target's position plus the follow offset, in
// world axes, and turns it to look at the target. Put it on the object of the Camera it drives.
//
// The follow body is the part that keeps the offset. Code and tweens drive the offset through it:
//     Ref<FollowBody> body = &playerCamera->Body();
//     tweens.To([body] { return body->FollowOffset(); }, [body](Vec3 v) { body->SetFollowOffset(v); },
//               target, 0.5f);
//
// damping is the time, in seconds, the camera takes to close 99% of the gap to where it should
// be; 0 keeps it rigidly on the offset. The first frame it follows a target (and after a new
// target is set) it goes straight there.
#pragma once

#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "platform/scene/Component.hpp"

namespace platform
{
class Transform;

class FollowBody
{
public:
    virtual ~FollowBody() = default;

    Vec3 followOffset{0, 10, -10};
    float damping = 0;

    Vec3 FollowOffset() const { return followOffset; }
    void SetFollowOffset(Vec3 v) { followOffset = v; }
    float Damping() const { return damping; }
    void SetDamping(float seconds) { damping = seconds; }
};

class FollowCamera final : public Component, public FollowBody
{
public:
    Ref<Transform> target;
    bool lookAtTarget = true;

    FollowBody& Body() { return *this; }
    Transform* Target() const { return target.Get(); }
    void SetTarget(Transform* t);

    // Goes straight to where the offset puts it, ignoring damping.
    void Snap();

    void onLateFrame() override;

private:
    void Follow(float dt, bool snap);

    bool snapped_ = false;
};
} // namespace platform
