/*
 * Starts each scan at the first child, so children that succeeded in an earlier tick are evaluated
 * again.
 */
#include "workers/BehaviorTree/Sequence.hpp"

namespace BehaviorTree
{
NodeState Sequence::Evaluate()
{
    bool anyRunning = false;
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
            // Overrides a child that reported running earlier in this pass.
            state = NodeState::FAILURE;
            return state;
        }
    }
    state = anyRunning ? NodeState::RUNNING : NodeState::SUCCESS;
    return state;
}
} // namespace BehaviorTree
