// The first child that does not fail decides; the children after it wait for the next tick.
// Fails when every child fails, and with no children at all.
#pragma once

#include "workers/BehaviorTree/Node.hpp"

namespace BehaviorTree
{
class Selector : public Node
{
public:
    Selector() = default;
    explicit Selector(std::vector<NodePtr> children) : Node(std::move(children)) {}

    NodeState Evaluate() override;
};
} // namespace BehaviorTree
