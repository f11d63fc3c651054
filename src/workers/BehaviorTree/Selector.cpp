/*
 * Remembers no position between ticks: each scan starts at the first child, so an earlier child
 * can take over from a running one.
 */
#include "workers/BehaviorTree/Selector.hpp"

namespace BehaviorTree
{
NodeState Selector::Evaluate()
{
    for (const NodePtr& child : children)
    {
        const NodeState result = child->Evaluate();
        if (result != NodeState::FAILURE)
        {
            state = result;
            return state;
        }
    }
    state = NodeState::FAILURE;
    return state;
}
} // namespace BehaviorTree
