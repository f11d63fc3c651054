// (placeholder for the facility: the walkable mesh and the crowd of agents)
#pragma once

#include "platform/loop/Engine.hpp"

namespace platform
{
class NavigationSystem : public EngineSystem
{
public:
    explicit NavigationSystem(Engine& engine) : engine_(&engine) {}

private:
    [[maybe_unused]] Engine* engine_;
};
} // namespace platform
