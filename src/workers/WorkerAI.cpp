/*
 * Builds the tree once, from a refill and a fill sequence, and reads back the target that the fill
 * branch keeps on the root. IsPumpEmpty succeeds on every tick, so in the refill branch IsDeflated
 * alone decides whether the worker walks to the pump.
 */
#include "workers/WorkerAI.hpp"

#include "park/IAITrampoline.hpp"
#include "workers/BehaviorTree/Invertor.hpp"
#include "workers/BehaviorTree/Selector.hpp"
#include "workers/BehaviorTree/Sequence.hpp"
#include "workers/IsDeflated.hpp"
#include "workers/IsPumpEmpty.hpp"
#include "workers/TaskGoToPump.hpp"
#include "workers/TaskGoToTrampoline.hpp"

#include <any>
#include <utility>

using namespace BehaviorTree;

WorkerAI::WorkerAI(Ref<IAIWorker> worker, Ref<IAIPump> pump,
                   std::shared_ptr<const TrampolineList> trampolines)
    : worker(worker), pump(pump), trampolines(std::move(trampolines))
{
    // Done in the body, once the members are set, as SetupTree() hands them to the nodes. A
    // virtual call made in a constructor reaches this class's version, not a subclass's.
    root = SetupTree();
}

NodePtr WorkerAI::SetupTree()
{
    auto refill = std::make_shared<Sequence>(std::vector<NodePtr>{
        std::make_shared<IsDeflated>(worker, pump),
        std::make_shared<IsPumpEmpty>(pump),
        std::make_shared<TaskGoToPump>(worker, pump),
    });
    auto fill = std::make_shared<Sequence>(std::vector<NodePtr>{
        std::make_shared<Invertor>(std::make_shared<IsDeflated>(worker, pump)),
        std::make_shared<TaskGoToTrampoline>(worker, trampolines),
    });
    return std::make_shared<Selector>(std::vector<NodePtr>{refill, fill});
}

IAITrampoline* WorkerAI::StoredTrampoline() const
{
    const auto* stored = std::any_cast<Ref<IAITrampoline>>(&root->GetData(KeyTrampoline));
    return stored ? stored->Get() : nullptr;
}
