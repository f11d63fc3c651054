/*
 * Evaluates the held node once per call and keeps the swapped result in its own state, so State()
 * differs from the held node's.
 */
#include "workers/BehaviorTree/Invertor.hpp"

namespace BehaviorTree
{
NodeState Invertor::Evaluate()
{
    switch (decoratoNode->Evaluate())
    {
    case NodeState::RUNNING:
        state = NodeState::RUNNING;
        break;
    case NodeState::SUCCESS:
        state = NodeState::FAILURE;
        break;
    case NodeState::FAILURE:
        state = NodeState::SUCCESS;
        break;
    }
    return state;
}
} // namespace BehaviorTree
