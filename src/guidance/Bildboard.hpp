// Keeps a flat visual turned the way the main camera looks, so it always faces the viewer.
#pragma once

#include "common/Math.hpp"
#include "platform/scene/Component.hpp"

namespace SpringmoorCode
{
class Bildboard : public platform::Component
{
public:
    // After every per-frame update, so the camera has finished moving for this frame.
    void onLateFrame() override;

private:
    // What the last turn was computed from and what it left: while all of them hold, turning
    // again would set the same rotation (most labels and the camera stand still most frames).
    struct Turned
    {
        Vec3 position, forward;
        Quat parentRotation, localRotation;
    };
    Turned last_;
    bool turned_ = false;
};
} // namespace SpringmoorCode
