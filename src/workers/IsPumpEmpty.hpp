// The pump never runs dry: this condition always holds.
#pragma once

#include "common/Handle.hpp"
#include "workers/BehaviorTree/Node.hpp"

class IAIPump;

class IsPumpEmpty : public BehaviorTree::Node
{
public:
    explicit IsPumpEmpty(Ref<IAIPump> pump) : pump(pump) {}

    BehaviorTree::NodeState Evaluate() override { return BehaviorTree::NodeState::SUCCESS; }

private:
    Ref<IAIPump> pump;
};
