// Every child must succeed. A running child does not end the scan: the children after it are
// evaluated in the same tick, and only a failure stops it. Running when some child ran and none
// failed; an empty sequence succeeds.
#pragma once

#include "workers/BehaviorTree/Node.hpp"

namespace BehaviorTree
{
class Sequence : public Node
{
public:
    Sequence() = default;
    explicit Sequence(std::vector<NodePtr> children) : Node(std::move(children)) {}

    NodeState Evaluate() override;
};
} // namespace BehaviorTree
