// Turns a success into a failure and back; running stays running.
//
// The decorated node is held, not attached: it keeps no parent and this node no children, so its
// own data lookups and removals stop at itself and never reach the tree around the inverter.
#pragma once

#include "workers/BehaviorTree/Node.hpp"

namespace BehaviorTree
{
class Invertor : public Node
{
public:
    explicit Invertor(NodePtr decoratoNode) : decoratoNode(std::move(decoratoNode)) {}

    NodeState Evaluate() override;

private:
    NodePtr decoratoNode;
};
} // namespace BehaviorTree
