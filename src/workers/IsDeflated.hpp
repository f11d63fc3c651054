// Succeeds while the worker belongs at the pump: empty, or still in the pump state. A full worker
// in the pump state is let go (state none) and the node fails, so the trampoline branch runs in
// the same tick. Heading for the pump forgets the stored trampoline.
#pragma once

#include "common/Handle.hpp"
#include "workers/BehaviorTree/Node.hpp"

class IAIPump;
class IAIWorker;

class IsDeflated : public BehaviorTree::Node
{
public:
    IsDeflated(Ref<IAIWorker> worker, Ref<IAIPump> pump) : worker(worker), pump(pump) {}

    BehaviorTree::NodeState Evaluate() override;

private:
    Ref<IAIWorker> worker;
    Ref<IAIPump> pump; // kept for the day the pump can run dry
};
