// The behaviour-tree core on stub leaves that return a fixed result and count their calls.
#include "workers/BehaviorTree/BehaviorTree.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace BehaviorTree;

namespace
{
// One-letter names keep each rule in the tables below on a single row.
constexpr NodeState R = NodeState::RUNNING;
constexpr NodeState S = NodeState::SUCCESS;
constexpr NodeState F = NodeState::FAILURE;

// Evaluate counts the call before it returns the fixed result, so a child that a composite skipped
// still shows 0. The result is not stored as the stub's own state, which is why the tests read
// State() on composites and not on stubs.
struct Stub : Node
{
    NodeState result;
    int calls = 0;
    explicit Stub(NodeState r) : result(r) {}
    NodeState Evaluate() override
    {
        ++calls;
        return result;
    }
};

// Makes a separate stub for each result, in order. The pointers keep the Stub type so that a test
// can read the counters after the tree has run.
std::vector<std::shared_ptr<Stub>> Stubs(const std::vector<NodeState>& results)
{
    std::vector<std::shared_ptr<Stub>> out;
    for (NodeState r : results)
        out.push_back(std::make_shared<Stub>(r));
    return out;
}

// The braces choose the iterator-range constructor, and each pointer converts to the base type on
// the way. Both vectors then share the same stubs, so calls made through the tree show up in the
// caller's list.
std::vector<NodePtr> AsNodes(const std::vector<std::shared_ptr<Stub>>& stubs)
{
    return {stubs.begin(), stubs.end()};
}

std::vector<int> Calls(const std::vector<std::shared_ptr<Stub>>& stubs)
{
    std::vector<int> out;
    for (const auto& s : stubs)
        out.push_back(s->calls);
    return out;
}

// A child that must not be reached has 0 in `evaluated`, so the vector is as long as `children`.
// `expected` is checked twice: as the returned value and as the stored state.
struct CompositeCase
{
    std::string kind;
    std::vector<NodeState> children;
    NodeState expected;
    std::vector<int> evaluated; // calls per child after one evaluation
};

// Any kind other than the two named becomes a Parallel, so a new composite needs its own branch
// above the last return.
NodePtr MakeComposite(const std::string& kind, std::vector<NodePtr> children)
{
    if (kind == "Selector")
        return std::make_shared<Selector>(std::move(children));
    if (kind == "Sequence")
        return std::make_shared<Sequence>(std::move(children));
    return std::make_shared<Parallel>(std::move(children));
}

// The constructor sets root itself: `built` is initialised before the body runs, and a virtual
// call made from this body already reaches the override below.
struct TestTree : BTree
{
    NodePtr built;
    explicit TestTree(NodePtr r) : built(std::move(r)) { root = SetupTree(); }
    NodePtr SetupTree() override { return built; }
};

// Does not assign root as TestTree does, so the test sees what the base leaves there.
struct EmptyTree : BTree
{
    NodePtr SetupTree() override { return nullptr; }
};
} // namespace

TEST(BehaviorTreeComposites, EachRuleOnOneTick)
{
    // A Selector stops at the first child that does not fail: {F, R, S} gives R with the third
    // child untouched. A Sequence stops only at a failure, so a running child does not hide a
    // later one: {R, F} calls both and gives F. A Parallel calls all its children. With no
    // children a Sequence succeeds while the other two fail.
    const std::vector<CompositeCase> cases = {
        {"Selector", {F, R, S}, R, {1, 1, 0}},
        {"Selector", {F, S, R}, S, {1, 1, 0}},
        {"Selector", {F, F}, F, {1, 1}},
        {"Selector", {}, F, {}},
        {"Sequence", {R, F}, F, {1, 1}},
        {"Sequence", {R, S}, R, {1, 1}},
        {"Sequence", {F, R}, F, {1, 0}},
        {"Sequence", {S, S}, S, {1, 1}},
        {"Sequence", {}, S, {}},
        {"Parallel", {F, S}, S, {1, 1}},
        {"Parallel", {F, F}, F, {1, 1}},
        {"Parallel", {F, R}, R, {1, 1}},
        {"Parallel", {S, S}, S, {1, 1}},
        {"Parallel", {}, F, {}},
    };
    for (const CompositeCase& c : cases)
    {
        auto stubs = Stubs(c.children);
        NodePtr node = MakeComposite(c.kind, AsNodes(stubs));
        SCOPED_TRACE(c.kind + " case with " + std::to_string(c.children.size()) + " children");
        EXPECT_EQ(node->State(), R) << "a fresh node starts running";
        EXPECT_EQ(node->Evaluate(), c.expected);
        EXPECT_EQ(node->State(), c.expected) << "composites store what they return";
        EXPECT_EQ(Calls(stubs), c.evaluated);
        // Children that were never evaluated are linked too, so the link does not depend on the
        // tick reaching them.
        for (const auto& s : stubs)
            EXPECT_EQ(s->Parent(), node.get());
    }
}

TEST(BehaviorTreeComposites, InvertorMapsResultsAndLeavesItsNodeDetached)
{
    // Only success and failure swap. Running passes through, so unfinished work is not reported as
    // a result.
    for (auto [in, out] : std::vector<std::pair<NodeState, NodeState>>{{R, R}, {S, F}, {F, S}})
    {
        auto child = std::make_shared<Stub>(in);
        Invertor inv(child);
        EXPECT_EQ(inv.Evaluate(), out);
        EXPECT_EQ(inv.State(), out);
        EXPECT_EQ(child->calls, 1);
    }

    // Inside a tree: the decorated node sees neither the inverter nor the root.
    auto decorated = std::make_shared<Stub>(S);
    auto inverter = std::make_shared<Invertor>(decorated);
    Selector root({inverter});
    root.SetData("k", std::string("root"));
    decorated->SetData("k", std::string("own"));

    EXPECT_EQ(inverter->Parent(), &root);
    EXPECT_EQ(decorated->Parent(), nullptr);
    // A node without a parent is its own root, so data stored on the decorated node stays with
    // that node.
    EXPECT_EQ(&Node::GetRootParent(*decorated), decorated.get());
    EXPECT_EQ(&Node::GetRootParent(*inverter), &root);
    // The order matters: the first removal takes the node's own value, and the second must find
    // nothing. If the search climbed to the root, it would remove the root's value and the check
    // after it would fail.
    EXPECT_TRUE(decorated->ClearData("k"));
    EXPECT_FALSE(decorated->GetData("k").has_value()) << "the root's value is out of its reach";
    EXPECT_FALSE(decorated->ClearData("k"));
    EXPECT_EQ(std::any_cast<std::string>(root.GetData("k")), "root") << "the root keeps its own";
    // The stub succeeds, the inverter turns that into a failure, and a selector whose only child
    // fails also fails.
    EXPECT_EQ(root.Evaluate(), F);
}

TEST(BehaviorTreeData, NearestHolderWinsForLookupAndRemoval)
{
    auto leaf = std::make_shared<Stub>(S);
    auto sibling = std::make_shared<Stub>(S);
    // The vector type is spelled out because make_shared cannot deduce a bare braced list. The
    // tree is root over middle and sibling, with leaf under middle.
    auto middle = std::make_shared<Sequence>(std::vector<NodePtr>{leaf});
    Selector root({middle, sibling});

    root.SetData("key", 1);
    EXPECT_EQ(std::any_cast<int>(leaf->GetData("key")), 1) << "the root's value reaches every node";
    EXPECT_EQ(std::any_cast<int>(sibling->GetData("key")), 1);

    middle->SetData("key", 2);
    EXPECT_EQ(std::any_cast<int>(leaf->GetData("key")), 2) << "the middle node shadows the root";
    EXPECT_EQ(std::any_cast<int>(sibling->GetData("key")), 1) << "only for its own subtree";

    middle->SetData("key", 3);
    EXPECT_EQ(std::any_cast<int>(leaf->GetData("key")), 3) << "a second store replaces the first";

    // A null stored on the asking node ends the search there.
    leaf->SetData("key", std::any());
    EXPECT_FALSE(leaf->GetData("key").has_value());
    // Removal goes by the presence of the key, not by its content: the empty value counted as an
    // entry although the lookup returned nothing.
    EXPECT_TRUE(leaf->ClearData("key"));

    // Each call removes one holder, the nearest: the leaf's entry went first, now the 3 on the
    // middle node, then the 1 on the root, and a fourth call finds none.
    EXPECT_TRUE(leaf->ClearData("key")) << "removes the middle node's copy";
    EXPECT_EQ(std::any_cast<int>(leaf->GetData("key")), 1) << "the root's copy stays";
    EXPECT_TRUE(leaf->ClearData("key"));
    EXPECT_FALSE(leaf->GetData("key").has_value());
    EXPECT_FALSE(leaf->ClearData("key")) << "held nowhere";
    EXPECT_FALSE(root.ClearData("missing"));
}

TEST(BehaviorTreeTree, TickEvaluatesTheRootOnceAndANullRootDoesNothing)
{
    auto leaf = std::make_shared<Stub>(S);
    TestTree tree(std::make_shared<Sequence>(std::vector<NodePtr>{leaf}));
    tree.Tick();
    tree.Tick();
    EXPECT_EQ(leaf->calls, 2);
    EXPECT_EQ(tree.Root()->State(), S);

    EmptyTree empty;
    empty.Tick();
    EXPECT_EQ(empty.Root(), nullptr);

    EXPECT_EQ(Node().Evaluate(), F) << "the base fails";
}

TEST(BehaviorTreeTree, AChildOutlivingItsParentLosesTheLink)
{
    auto leaf = std::make_shared<Stub>(S);
    {
        // The leaf outlives this scope because the test holds its own shared pointer, while the
        // parent dies at the closing brace.
        Sequence parent({leaf});
        EXPECT_EQ(leaf->Parent(), &parent);
    }
    EXPECT_EQ(leaf->Parent(), nullptr);
    // The lookup climbs through the parent link, so a link left in place would lead it into a
    // destroyed node.
    EXPECT_FALSE(leaf->GetData("anything").has_value());
}
