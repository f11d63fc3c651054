// (placeholder for the facility: canvases, layout, canvas groups, buttons and the joystick; dispatches clicks
// in the input pass)
#pragma once

#include "platform/loop/Engine.hpp"

namespace platform
{
class UISystem : public EngineSystem
{
public:
    explicit UISystem(Engine& engine) : engine_(&engine) {}

private:
    [[maybe_unused]] Engine* engine_;
};
} // namespace platform
