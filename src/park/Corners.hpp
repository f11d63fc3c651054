// Enlarges a purchase zone's corner markers while the player stands inside. The two tweens are
// neither kept nor stopped: a quick enter and exit runs both at once and ends at the designed
// scale.
#pragma once

#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "platform/scene/Component.hpp"

namespace platform
{
class Transform;
}

class Corners : public platform::Component
{
public:
    Ref<platform::Transform> corners;
    Vec3 defaultScale;

    void onCreated() override;
    void onVolumeEnter(platform::Collider& other) override;
    void onVolumeExit(platform::Collider& other) override;
};
