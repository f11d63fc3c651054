// A small, general behaviour-tree library: nodes with a result and data shared up the tree,
// three composites, one decorator and a tree holder. It knows nothing of the game; everything
// runs synchronously inside the caller's tick.
#pragma once

#include "workers/BehaviorTree/BTree.hpp"
#include "workers/BehaviorTree/Invertor.hpp"
#include "workers/BehaviorTree/KeyCollection.hpp"
#include "workers/BehaviorTree/Node.hpp"
#include "workers/BehaviorTree/NodeState.hpp"
#include "workers/BehaviorTree/Parallel.hpp"
#include "workers/BehaviorTree/Selector.hpp"
#include "workers/BehaviorTree/Sequence.hpp"
