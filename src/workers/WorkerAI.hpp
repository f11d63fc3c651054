// One worker's behaviour tree: to the pump while empty or still filling, otherwise to a
// trampoline that needs air, and there until the job is done. The tree only decides and gives
// destinations; the pump zone and the trampolines run the transfers.
//
//   Selector (root; holds "Trampoline")
//     Sequence: IsDeflated, IsPumpEmpty, TaskGoToPump
//     Sequence: Invertor(IsDeflated, detached), TaskGoToTrampoline
#pragma once

#include "common/Handle.hpp"
#include "workers/BehaviorTree/BTree.hpp"
#include "workers/WorkerData.hpp"

#include <memory>

class IAIPump;
class IAIWorker;

class WorkerAI : public BehaviorTree::BTree
{
public:
    // `trampolines` is shared with the other workers' trees, locked trampolines included.
    WorkerAI(Ref<IAIWorker> worker, Ref<IAIPump> pump, std::shared_ptr<const TrampolineList> trampolines);

    // The trampoline the worker was last sent to, or null.
    IAITrampoline* StoredTrampoline() const;

protected:
    BehaviorTree::NodePtr SetupTree() override;

private:
    Ref<IAIWorker> worker;
    Ref<IAIPump> pump;
    std::shared_ptr<const TrampolineList> trampolines;
};
