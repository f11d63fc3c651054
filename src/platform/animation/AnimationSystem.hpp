// (placeholder for the facility: animators, clips and blend shapes)
#pragma once

#include "platform/loop/Engine.hpp"

namespace platform
{
class AnimationSystem : public EngineSystem
{
public:
    explicit AnimationSystem(Engine& engine) : engine_(&engine) {}

private:
    [[maybe_unused]] Engine* engine_;
};
} // namespace platform
