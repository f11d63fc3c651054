/*
 * Hands each tick to the root node, whose Evaluate does the work.
 */
#include "workers/BehaviorTree/BTree.hpp"

namespace BehaviorTree
{
void BTree::Tick()
{
    if (root)
        root->Evaluate();
}
} // namespace BehaviorTree
