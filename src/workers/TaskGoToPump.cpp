/*
 * One tick of the walk: a lost worker or pump fails it, the pump state ends it, and otherwise it
 * stays running.
 */
#include "workers/TaskGoToPump.hpp"

#include "park/IAIPump.hpp"
#include "workers/IAIWorker.hpp"

using BehaviorTree::NodeState;

NodeState TaskGoToPump::Evaluate()
{
    IAIWorker* w = worker.Get();
    IAIPump* p = pump.Get();
    if (!w || !p)
        return NodeState::FAILURE;
    if (w->isStatePump())
        return NodeState::SUCCESS;
    w->Move(p->PumpPosition());
    p->SetIsActive(true);
    return NodeState::RUNNING;
}
