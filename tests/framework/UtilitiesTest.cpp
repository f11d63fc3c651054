/*
 * Exercises a set of static helpers against a live scene: searching and listing transforms,
 * casting a ray from the mouse, switching a body's forces, drawing random numbers and running
 * callbacks. The hierarchy tests share one small tree in which a name occurs twice, so the result
 * reveals the search order. The ray test passes hits through the fixture's notes, which Take()
 * hands back and empties between cases.
 */
#include "../platform/EngineFixture.hpp"

#include "common/Random.hpp"
#include "framework/Utilities.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/Transform.hpp"

#include <cmath>

using namespace platform;
using testing_support::Trace;
using Wren_Framework::NotImplementedError;
using Wren_Framework::Utilities;

namespace
{
class FrameworkUtilities : public testing_support::EngineTest
{
protected:
    // Root
    //   A          (first child)
    //     B
    //       Target (grandchild of A's subtree, found first)
    //   Target     (second child)
    //   C
    Transform& Tree()
    {
        // Child indices follow the order of these calls: under the root, A is 0, Target is 1 and C
        // is 2. The tests address nodes by those indices, so reordering the calls changes what
        // they check.
        GameObject& root = Make("Root");
        GameObject& a = Make("A", &root.transform());
        GameObject& b = Make("B", &a.transform());
        Make("Target", &b.transform());
        Make("Target", &root.transform());
        Make("C", &root.transform());
        return root.transform();
    }
};
} // namespace

TEST_F(FrameworkUtilities, RecursiveFindChildSearchesDepthFirstBeforeTheNextSibling)
{
    Transform& root = Tree();
    Transform* deep = root.GetChild(0)->GetChild(0)->GetChild(0);
    // A breadth-first search would return the root's own child 1 instead of this deeper node.
    EXPECT_EQ(Utilities::RecursiveFindChild(root, "Target"), deep);
    EXPECT_EQ(Utilities::RecursiveFindChild(root, "C"), root.GetChild(2));
    EXPECT_EQ(Utilities::RecursiveFindChild(root, "B"), root.GetChild(0)->GetChild(0));
    EXPECT_EQ(Utilities::RecursiveFindChild(root, "Root"), nullptr) << "the parent is never compared";
    EXPECT_EQ(Utilities::RecursiveFindChild(root, "target"), nullptr) << "names compare case-sensitively";
    // The start node carries the wanted name but has no children, so the result is null.
    EXPECT_EQ(Utilities::RecursiveFindChild(*deep, "Target"), nullptr);
}

TEST_F(FrameworkUtilities, GetChildrenListsTheDirectChildrenInOrder)
{
    Transform& root = Tree();
    const auto children = Utilities::GetChildren(root);
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->gameObject().Name(), "A");
    EXPECT_EQ(children[1]->gameObject().Name(), "Target");
    EXPECT_EQ(children[2]->gameObject().Name(), "C");
    EXPECT_TRUE(Utilities::GetChildren(*children[2]).empty());
}

TEST_F(FrameworkUtilities, CastRayAtMousePositionReportsTheNearestHitOnTheMaskedLayers)
{
    // With the pointer at the screen centre, the ray runs along +Z and meets both boxes, at z = 5
    // and then z = 9.
    Make("Camera").AddComponent<Camera>(); // at the origin looking along +Z
    auto box = [&](const char* name, float z, int layer)
    {
        GameObject& o = Make(name);
        o.transform().SetPosition({0, 0, z});
        o.AddComponent<BoxCollider>().layer = layer;
    };
    box("Near", 5, 3);
    box("Far", 9, 2);
    // The pointer move is queued as an event, so a frame has to run before the ray is cast.
    engine.Input().Push(InputEvent::PointerMove(engine.Input().ScreenSize() * 0.5f));
    Frames(1);

    struct Case
    {
        uint32_t mask;
        Trace hits;
    };
    // Bit n of the mask admits layer n. With 1 << 2 the ray passes through Near on layer 3 and
    // reports Far; with both bits set only Near is reported, since the callback gets one hit.
    // Layer 4 holds no box and mask 0 admits no layer, so the callback isn't called.
    const Case cases[] = {
        {1u << 3, {"Near"}}, {1u << 2, {"Far"}}, {(1u << 2) | (1u << 3), {"Near"}}, {1u << 4, {}}, {0, {}},
    };
    for (const Case& c : cases)
    {
        Utilities::CastRayAtMousePosition(
            [&](const RaycastHit& hit) { Note(hit.collider->gameObject().Name()); }, c.mask);
        EXPECT_EQ(Take(), c.hits) << "mask " << c.mask;
    }

    // Off the boxes, nothing is hit.
    engine.Input().Push(InputEvent::PointerMove({0, 0}));
    Frames(1);
    // The mask admits every layer, so the miss can only come from the pointer's position.
    Utilities::CastRayAtMousePosition([&](const RaycastHit&) { Note("hit"); }, PhysicsWorld::AllLayers);
    EXPECT_TRUE(Take().empty());
}

TEST_F(FrameworkUtilities, ForcesSwitchKinematicAndGravityTogether)
{
    Rigidbody& rb = Make("Body").AddComponent<Rigidbody>();
    Utilities::DisableForces(rb);
    EXPECT_TRUE(rb.IsKinematic());
    EXPECT_FALSE(rb.useGravity);
    Utilities::EnableForces(rb);
    EXPECT_FALSE(rb.IsKinematic());
    EXPECT_TRUE(rb.useGravity);
}

TEST_F(FrameworkUtilities, NextDoubleStaysInItsRangeAndFollowsReversedBoundsDownwards)
{
    // A fixed seed repeats the same sequence on each run.
    Random rng(7);
    for (int i = 0; i < 2000; ++i)
    {
        const double up = Utilities::NextDouble(rng, 2, 5);
        EXPECT_TRUE(up >= 2 && up < 5) << up;
        // The first argument stays the included bound when the range is reversed: 5 may be
        // returned, 2 may not.
        const double down = Utilities::NextDouble(rng, 5, 2);
        EXPECT_TRUE(down <= 5 && down > 2) << down;
    }
    EXPECT_EQ(Utilities::NextDouble(rng, 3, 3), 3);
}

TEST_F(FrameworkUtilities, TodoFailsAndWithAndApplyRunTheirCallback)
{
    EXPECT_THROW(Utilities::TODO(), NotImplementedError);
    try
    {
        // EXPECT_THROW doesn't expose the message, so this call is caught by hand; FAIL() reports
        // a call that returns normally.
        Utilities::TODO("pathfinding");
        FAIL();
    }
    catch (const NotImplementedError& e)
    {
        EXPECT_STREQ(e.what(), "pathfinding");
    }

    int seen = 0;
    Utilities::With(4, [&](int v) { seen = v; });
    EXPECT_EQ(seen, 4);

    std::vector<int> list;
    std::vector<int>& same = Utilities::Apply(list, [](std::vector<int>& l) { l.push_back(1); });
    EXPECT_EQ(&same, &list);
    // The list still holds the 1 added above, so appending 2 gives a size of 2. Apply works on the
    // caller's object and returns a reference to it.
    EXPECT_EQ(Utilities::Apply(list, [](std::vector<int>& l) { l.push_back(2); }).size(), 2u);
}
