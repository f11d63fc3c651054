#pragma once

#include <cstdint>

namespace BehaviorTree
{
enum class NodeState : int32_t
{
    RUNNING = 0, // under way, not finished
    SUCCESS = 1, // the condition holds or the work is done
    FAILURE = 2, // the condition does not hold or the work cannot be done
};
} // namespace BehaviorTree
