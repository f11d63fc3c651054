/*
 * Decides from the worker's air and state whether the pump branch applies.
 */
#include "workers/IsDeflated.hpp"

#include "workers/IAIWorker.hpp"
#include "workers/WorkerData.hpp"

using BehaviorTree::NodeState;

NodeState IsDeflated::Evaluate()
{
    IAIWorker* w = worker.Get();
    if (!w)
        return NodeState::FAILURE;
    const float air = w->GetPrecentInflate();
    // Tested first, because a full worker in the pump state would also match the next condition
    // and never leave the pump.
    if (w->isStatePump() && air == 1.0f)
    {
        w->SetDefaultStateAction();
        return NodeState::FAILURE;
    }
    if (air == 0.0f || w->isStatePump())
    {
        GetRootParent(*this).ClearData(KeyTrampoline);
        return NodeState::SUCCESS;
    }
    return NodeState::FAILURE;
}
