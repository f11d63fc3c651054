// Keeps a flat visual turned the way the main camera looks, so it always faces the viewer.
#pragma once

#include "platform/scene/Component.hpp"

namespace SpringmoorCode
{
class Bildboard : public platform::Component
{
public:
    // After every per-frame update, so the camera has finished moving for this frame.
    void onLateFrame() override;
};
} // namespace SpringmoorCode
