// Every child runs in every tick. Fails only when all children fail (so an empty parallel fails);
// otherwise running while some child runs, else a success.
#pragma once

#include "workers/BehaviorTree/Node.hpp"

namespace BehaviorTree
{
class Parallel : public Node
{
public:
    Parallel() = default;
    explicit Parallel(std::vector<NodePtr> children) : Node(std::move(children)) {}

    NodeState Evaluate() override;
};
} // namespace BehaviorTree
