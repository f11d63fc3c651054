/*
 * Counts the results of a full pass over the children and decides only after the last one.
 */
#include "workers/BehaviorTree/Parallel.hpp"

namespace BehaviorTree
{
NodeState Parallel::Evaluate()
{
    bool anyRunning = false;
    size_t failures = 0;
    for (const NodePtr& child : children)
    {
        switch (child->Evaluate())
        {
        case NodeState::SUCCESS:
            break;
        case NodeState::RUNNING:
            anyRunning = true;
            break;
        case NodeState::FAILURE:
            ++failures;
            break;
        }
    }
    // With 3 children, 2 failed and 1 running give RUNNING; only 3 failures give FAILURE.
    if (failures == children.size())
        state = NodeState::FAILURE;
    else
        state = anyRunning ? NodeState::RUNNING : NodeState::SUCCESS;
    return state;
}
} // namespace BehaviorTree
