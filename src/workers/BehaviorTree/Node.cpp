/*
 * Links nodes into a tree and finds keyed data along the parent links. Lookup and removal both try
 * the node's own map first and then climb, while SetData writes only to the node it is called on.
 */
#include "workers/BehaviorTree/Node.hpp"

#include <utility>

namespace BehaviorTree
{
namespace
{
// One shared empty value, so that GetData can return a reference even when nothing is found.
const std::any NullValue;
} // namespace

Node::Node() = default;

Node::Node(std::vector<NodePtr> nodes)
{
    children.reserve(nodes.size());
    for (NodePtr& node : nodes)
        Attach(std::move(node));
}

Node::~Node()
{
    // A shared child may since have been attached to another parent; only a link that still points
    // here is cleared.
    for (const NodePtr& child : children)
        if (child && child->parent == this)
            child->parent = nullptr;
}

void Node::Attach(NodePtr node)
{
    // The link is set first, because the move leaves `node` null.
    node->parent = this;
    children.push_back(std::move(node));
}

Node& Node::GetRootParent(Node& node)
{
    Node* current = &node;
    while (current->parent)
        current = current->parent;
    return *current;
}

void Node::SetData(std::string_view key, std::any value)
{
    auto it = dataContext.find(key);
    if (it != dataContext.end())
        it->second = std::move(value);
    else
        dataContext.emplace(std::string(key), std::move(value));
}

const std::any* Node::OwnData(std::string_view key) const
{
    auto it = dataContext.find(key);
    return it != dataContext.end() ? &it->second : nullptr;
}

const std::any& Node::GetData(std::string_view key) const
{
    if (const std::any* own = OwnData(key))
        return *own;
    for (const Node* current = parent; current; current = current->parent)
    {
        const std::any& found = current->GetData(key);
        if (found.has_value())
            return found;
    }
    return NullValue;
}

bool Node::ClearData(std::string_view key)
{
    auto it = dataContext.find(key);
    if (it != dataContext.end())
    {
        dataContext.erase(it);
        return true;
    }
    for (Node* current = parent; current; current = current->parent)
        if (current->ClearData(key))
            return true;
    return false;
}

NodeState Node::Evaluate()
{
    return NodeState::FAILURE;
}
} // namespace BehaviorTree
