// Walks the worker to the pump until the pump state begins, refreshing the destination every
// tick, and raises the pump's flag on the way.
#pragma once

#include "common/Handle.hpp"
#include "workers/BehaviorTree/Node.hpp"

class IAIPump;
class IAIWorker;

class TaskGoToPump : public BehaviorTree::Node
{
public:
    TaskGoToPump(Ref<IAIWorker> worker, Ref<IAIPump> pump) : worker(worker), pump(pump) {}

    BehaviorTree::NodeState Evaluate() override;

private:
    Ref<IAIWorker> worker;
    Ref<IAIPump> pump;
};
