// (placeholder for the facility: keys, pointer, touch and gamepad state, and input scripts; runs first in the
// input pass)
#pragma once

#include "platform/loop/Engine.hpp"

namespace platform
{
class InputSystem : public EngineSystem
{
public:
    explicit InputSystem(Engine& engine) : engine_(&engine) {}

private:
    [[maybe_unused]] Engine* engine_;
};
} // namespace platform
