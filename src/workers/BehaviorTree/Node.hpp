// A node of a behaviour tree: a result, a parent link, children in evaluation order and its own
// key-value data. A data lookup walks from the asking node up towards the root, so the nearest
// holder of a key wins and a value stored on the root is seen by the whole tree.
//
// Trees are built bottom-up (leaves first, then each composite with its children) and never
// change shape afterwards. Children are shared; a parent link is a plain pointer that the parent
// clears when it goes, so a child kept elsewhere never points at a dead parent.
#pragma once

#include "workers/BehaviorTree/NodeState.hpp"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace BehaviorTree
{
class Node;
using NodePtr = std::shared_ptr<Node>;

class Node
{
public:
    Node();
    // Attaches each child in order: its parent becomes this node.
    explicit Node(std::vector<NodePtr> children);
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Node* Parent() const { return parent; }
    NodeState State() const { return state; }

    // The end of the parent links from `node` (not from the receiver): callers pass themselves.
    static Node& GetRootParent(Node& node);

    // An empty std::any is a null value: stored, it still hides the key from holders above.
    void SetData(std::string_view key, std::any value);
    // The value of the nearest holder of `key`, from this node up; an empty any when the nearest
    // holder stored null or nobody holds it. The reference lives until that holder's data changes.
    const std::any& GetData(std::string_view key) const;
    // Removes the key from its nearest holder only; false when nobody holds it.
    bool ClearData(std::string_view key);

    // The base fails and stores nothing.
    virtual NodeState Evaluate();

protected:
    NodeState state = NodeState::RUNNING;
    std::vector<NodePtr> children;

private:
    // Keys looked up by view, so a lookup with a literal allocates nothing.
    struct KeyHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using DataMap = std::unordered_map<std::string, std::any, KeyHash, std::equal_to<>>;

    void Attach(NodePtr node);
    const std::any* OwnData(std::string_view key) const;

    Node* parent = nullptr;
    DataMap dataContext;
};
} // namespace BehaviorTree
