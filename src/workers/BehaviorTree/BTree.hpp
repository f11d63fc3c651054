// Holds one tree and evaluates it on each tick. A derived class builds its tree in its own
// constructor (SetupTree) and stores it in `root`; this base builds nothing.
#pragma once

#include "workers/BehaviorTree/Node.hpp"

namespace BehaviorTree
{
class BTree
{
public:
    BTree() = default;
    virtual ~BTree() = default;
    BTree(const BTree&) = delete;
    BTree& operator=(const BTree&) = delete;

    // Evaluates the root once, if there is one; the result is not kept.
    void Tick();

    const Node* Root() const { return root.get(); }

protected:
    virtual NodePtr SetupTree() = 0;

    NodePtr root;
};
} // namespace BehaviorTree
