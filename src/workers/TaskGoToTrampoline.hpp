// Keeps the worker on its stored trampoline until that one is full, then sends it to the first
// bought, not full trampoline in list order that no worker has claimed, else to the first bought,
// not full one: first fit, so workers spread over the list before they share. With none, logs
// "fail" and fails, every tick, until some bought trampoline drops below full.
#pragma once

#include "common/Handle.hpp"
#include "workers/BehaviorTree/Node.hpp"
#include "workers/WorkerData.hpp"

#include <memory>
#include <utility>

class IAIWorker;

class TaskGoToTrampoline : public BehaviorTree::Node
{
public:
    TaskGoToTrampoline(Ref<IAIWorker> worker, std::shared_ptr<const TrampolineList> trampolines)
        : worker(worker), trampolines(std::move(trampolines))
    {
    }

    BehaviorTree::NodeState Evaluate() override;

private:
    IAITrampoline* Choose() const;

    Ref<IAIWorker> worker;
    std::shared_ptr<const TrampolineList> trampolines;
};
