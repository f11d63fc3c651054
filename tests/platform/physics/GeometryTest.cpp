/*
 * Checks the collision geometry against worked values and the fast paths against slower, exact
 * tests. ComputeContact comes first, on a table of shape pairs with known depths and normals,
 * since later tests use it as their reference. The trigger overlaps that the physics world counts
 * are compared with a test of every pair, and SurelyOverlap is held to never claiming an overlap
 * that ComputeContact denies. The random sweeps use fixed seeds and also demand a minimum number
 * of hits, so that they cannot pass on empty space.
 */
#include "PhysicsFixture.hpp"

#include "platform/physics/Geometry.hpp"
#include "platform/physics/SpatialHash.hpp"

#include <algorithm>
#include <random>
#include <vector>

using namespace platform;
using namespace platform::collision;

namespace
{
Mat4 Place(Vec3 p, Vec3 eulerDeg = {}, Vec3 scale = {1, 1, 1})
{
    return Mat4::TRS(p, Quat::Euler(eulerDeg), scale);
}

// One row of the contact table. A positive depth is how far the shapes overlap and a negative one
// is the gap between them; rows with a gap leave the normal empty because it is not checked.
struct ContactCase
{
    const char* name;
    WorldShape s, t;
    float depth;
    Vec3 normal; // pushes s out of t
};

class ContactCaseTest : public ::testing::TestWithParam<ContactCase>
{
};

TEST_P(ContactCaseTest, DepthAndNormal)
{
    const ContactCase& c = GetParam();
    Contact out;
    // The return value is true only for a positive depth, but the depth is filled in for shapes
    // apart as well. BruteForce below depends on that.
    bool hit = ComputeContact(c.s, c.t, out);
    EXPECT_EQ(hit, c.depth > 0);
    EXPECT_NEAR(out.depth, c.depth, 1e-4f);
    if (c.depth > 0)
    {
        EXPECT_TRUE(NearlyEqual(out.normal, c.normal, 1e-4f))
            << out.normal.x << " " << out.normal.y << " " << out.normal.z;
    }
}

const Mat4 Origin = Place({});

// Depths are worked out by hand. In SphereOnBox the centre is 0.9 above the box's top and the
// radius is 1, so the depth is 0.1. A centre inside the box adds its distance to the nearest face:
// 0.1 + 0.2 = 0.3. The slanted capsule's core reaches 4 / 2 - 0.2 = 1.8 from its centre, so its
// lower end is at 1.2 - 0.7071 · 1.8 ≈ -0.073, which makes the depth about 0.273. BoxUnderSphere
// swaps the sides of SphereOnBox, and the normal flips with them.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ContactCaseTest,
    ::testing::Values(
        ContactCase{"SphereOnBox",
                    MakeSphere(Place({0.2f, 1.4f, 0}), {}, 1),
                    MakeBox(Origin, {}, {1, 1, 1}),
                    0.1f,
                    {0, 1, 0}},
        ContactCase{
            "SphereApart", MakeSphere(Place({0, 2, 0}), {}, 1), MakeBox(Origin, {}, {1, 1, 1}), -0.5f, {}},
        ContactCase{"SphereCentreInsideBox",
                    MakeSphere(Place({0, 0.4f, 0}), {}, 0.2f),
                    MakeBox(Origin, {}, {1, 1, 1}),
                    0.3f,
                    {0, 1, 0}},
        ContactCase{"BoxUnderSphere",
                    MakeBox(Origin, {}, {1, 1, 1}),
                    MakeSphere(Place({0, 1.4f, 0}), {}, 1),
                    0.1f,
                    {0, -1, 0}},
        ContactCase{"SphereOnTurnedBoxEdge",
                    MakeSphere(Place({0, 0.5f + 0.2f, 0.5f + 0.2f}), {}, 0.3f),
                    MakeBox(Origin, {}, {1, 1, 1}),
                    0.3f - 0.28284271f,
                    {0, 0.70710678f, 0.70710678f}},
        ContactCase{"LyingCapsuleOnBox",
                    MakeCapsule(Place({0.3f, 0.55f, 0}), {}, 0.1f, 3, 0),
                    MakeBox(Origin, {}, {1, 1, 1}),
                    0.05f,
                    {0, 1, 0}},
        ContactCase{"SlantedCapsuleTipOnBox",
                    MakeCapsule(Place({2, 1.2f, 0}, {0, 0, 45}), {}, 0.2f, 4, 1),
                    MakeBox(Place({0, -5, 0}), {}, {10, 10, 10}),
                    0.2f - (1.2f - 0.70710678f * 1.8f),
                    {0, 1, 0}},
        ContactCase{"CapsuleCoreThroughBox",
                    MakeCapsule(Place({0, 0.3f, 0}), {}, 0.1f, 2, 0),
                    MakeBox(Origin, {}, {4, 1, 4}),
                    0.3f,
                    {0, 1, 0}},
        ContactCase{"CrossedCapsules",
                    MakeCapsule(Origin, {}, 0.1f, 2, 0),
                    MakeCapsule(Place({0, 0.15f, 0}), {}, 0.1f, 2, 2),
                    0.05f,
                    {0, -1, 0}},
        ContactCase{"StackedBoxes",
                    MakeBox(Place({0.3f, 0.9f, 0.1f}), {}, {1, 1, 1}),
                    MakeBox(Origin, {}, {1, 1, 1}),
                    0.1f,
                    {0, 1, 0}},
        ContactCase{"DiamondOnBox",
                    MakeBox(Place({0, 0.5f + 0.70710678f - 0.05f, 0}, {0, 0, 45}), {}, {1, 1, 1}),
                    MakeBox(Place({0, 0, 0}), {}, {4, 1, 4}),
                    0.05f,
                    {0, 1, 0}},
        ContactCase{"BoxesApartAlongADiagonal",
                    MakeBox(Place({1.2f, 1.2f, 0}, {0, 0, 45}), {}, {1, 1, 1}),
                    MakeBox(Origin, {}, {1, 1, 1}),
                    -(1.2f * 1.41421356f - 0.5f - 0.70710678f),
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColliderBoundsTest, FollowRotationScaleAndDirection)
{
    Mat4 turned = Place({1, 2, 3}, {0, 45, 0}, {2, 2, 2});
    // The half extents of the doubled cube are 1; turned 45° about the vertical they reach √2
    // along x and z and stay 1 along y.
    Bounds b = MakeBox(turned, {}, {1, 1, 1}).bounds;
    EXPECT_TRUE(NearlyEqual(b.Extents(), {1.41421356f, 1, 1.41421356f}));
    EXPECT_TRUE(NearlyEqual(b.Center(), {1, 2, 3}));

    // Axis 0 is x, and the length of 4 includes the caps, so the bounds run from -2 to 2 and not
    // out to 2.5.
    Bounds c = MakeCapsule(Place({}, {}, {1, 1, 1}), {0, 1, 0}, 0.5f, 4, 0).bounds;
    EXPECT_TRUE(NearlyEqual(c.min, {-2, 0.5f, -0.5f}));
    EXPECT_TRUE(NearlyEqual(c.max, {2, 1.5f, 0.5f}));
    Bounds short_ = MakeCapsule(Origin, {}, 0.5f, 0.4f, 1).bounds;
    EXPECT_TRUE(NearlyEqual(short_.Size(), {1, 1, 1})) << "shorter than its caps: a sphere";

    // Under uneven scale a sphere stays a sphere and takes the largest factor: 0.5 · 3 = 1.5 on
    // every axis. The centre's offset is scaled by its own axis, from y = 1 to 3.
    Bounds s = MakeSphere(Place({}, {}, {1, 3, 1}), {0, 1, 0}, 0.5f).bounds;
    EXPECT_TRUE(NearlyEqual(s.Center(), {0, 3, 0}));
    EXPECT_TRUE(NearlyEqual(s.Extents(), {1.5f, 1.5f, 1.5f}));
}

// Static scenes of random shapes: the grid must find exactly the trigger overlaps a test of
// every pair finds, wherever the shapes lie against the cells.
class BroadphaseTest : public testing_support::PhysicsTest, public ::testing::WithParamInterface<float>
{
protected:
    // The reference count: each unordered pair once, without any grid. It reads the shapes as they
    // are now, so call it after the frame whose overlaps it is compared with.
    size_t BruteForce(const std::vector<Collider*>& all)
    {
        size_t n = 0;
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j)
            {
                // Only pairs with at least one trigger are counted, to match what the test expects
                // of OverlapCount.
                if (!all[i]->IsTrigger() && !all[j]->IsTrigger())
                    continue;
                Contact c;
                ComputeContact(all[i]->ComputeWorldShape(), all[j]->ComputeWorldShape(), c);
                // Shapes a hair apart, by less than TouchSlop, still count as touching. The depth
                // is compared here because ComputeContact's return value would leave those pairs
                // out.
                if (c.depth > -PhysicsWorld::TouchSlop)
                    ++n;
            }
        return n;
    }
};

TEST_P(BroadphaseTest, FindsExactlyTheOverlapsOfEveryPairTest)
{
    world().SetCellSize(GetParam());
    std::mt19937 rng(1234);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<Collider*> all;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 500; ++i)
    {
        GameObject& o = At("o" + std::to_string(i), {uni(-40, 40), uni(-2, 2), uni(-40, 40)});
        o.transform().SetEulerAngles({0, uni(0, 360), 0});
        objects.push_back(&o);
        // 10 and 3 share no factor, so every run of 30 objects has each kind both as a trigger and
        // as a plain collider.
        int kind = i % 10;
        bool trigger = i % 3 == 0;
        if (kind < 4)
            all.push_back(&AddBox(o, {uni(0.2f, 4), uni(0.2f, 3), uni(0.2f, 4)}, trigger));
        else if (kind < 7)
            all.push_back(&AddSphere(o, uni(0.1f, 2), trigger));
        else if (kind < 9)
            all.push_back(&AddCapsule(o, uni(0.1f, 1), uni(0.5f, 5), trigger));
        else // long walls and big zones that span many cells
            all.push_back(&AddBox(o, {uni(10, 60), 1, uni(0.5f, 12)}, trigger));
    }
    Frames(1);
    size_t expected = BruteForce(all);
    // Guards against a scatter so sparse that both counts would agree on next to nothing. The
    // exact number is not fixed, since the standard library's distributions may differ between
    // platforms.
    EXPECT_GT(expected, 50u);
    EXPECT_EQ(world().OverlapCount(), expected);

    // Moves and role changes against colliders that stayed put, over a few steps.
    for (int round = 0; round < 3; ++round)
    {
        // Each round starts one index later and takes every third object, so over three rounds
        // each one moves once, and about two thirds stay put in any round. The height is left
        // alone to keep the shapes in one layer, where they go on meeting.
        for (size_t i = round; i < objects.size(); i += 3)
            objects[i]->transform().Translate({uni(-3, 3), 0, uni(-3, 3)});
        // A collider can turn from trigger to plain or back without moving, and pairs it was part
        // of must then appear or vanish.
        for (size_t i = round; i < all.size(); i += 17)
            all[i]->SetTrigger(!all[i]->IsTrigger());
        Frames(1);
        EXPECT_EQ(world().OverlapCount(), BruteForce(all)) << "round " << round;
    }
}

// The centres are spread over 80 m. Cells of 0.5 m make most shapes span several, and one of 100 m
// is wider than the whole spread. Names are given in decimetres because a test name cannot hold a
// decimal point.
INSTANTIATE_TEST_SUITE_P(CellSizes, BroadphaseTest, ::testing::Values(0.5f, 4.0f, 100.0f),
                         [](const auto& info)
                         { return "Cell" + std::to_string(int(info.param * 10)) + "dm"; });
} // namespace

// A true answer is final, while false only means undecided: of the four refusals below, the first
// three shapes do overlap their box and the last does not.
TEST(SurelyOverlapTest, AnswersOnlyForShapesWellInsideAnAxisAlignedBox)
{
    const WorldShape floor = MakeBox(Place({0, -0.5f, 0}), {}, {40, 1, 40});
    const WorldShape feet = MakeBox(Place({3, 0, 2}, {0, 37, 0}), {0, -0.05f, 0}, {0.4f, 0.2f, 0.4f});
    EXPECT_TRUE(SurelyOverlap(feet, floor));
    EXPECT_TRUE(SurelyOverlap(floor, feet)) << "either side may be the box";
    // Left to the exact test: a graze within the margin, a shape over the floor's edge, a zone
    // that is turned.
    EXPECT_FALSE(SurelyOverlap(MakeSphere(Place({0, 0.299f, 0}), {}, 0.3f), floor));
    // The sphere reaches x = 20.2, past the floor's edge at 20, although its centre is over the
    // floor.
    EXPECT_FALSE(SurelyOverlap(MakeSphere(Place({19.9f, 0, 0}), {}, 0.3f), floor));
    // The feet are deep inside this zone, so it is refused for its turn of 10° alone.
    EXPECT_FALSE(SurelyOverlap(feet, MakeBox(Place({3, 0, 2}, {0, 10, 0}), {}, {4, 1, 4})));
    EXPECT_FALSE(SurelyOverlap(MakeSphere(Place({0, 2, 0}), {}, 0.3f), floor));
}

TEST(SurelyOverlapTest, NeverContradictsTheExactTest)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-3, 3), turn(-180, 180), size(0.1f, 2);
    const WorldShape zones[] = {MakeBox(Place({0, -0.5f, 0}), {}, {6, 1, 6}),
                                MakeBox(Place({1, 1, -1}), {}, {2, 3, 1.5f})};
    int sure = 0;
    for (int i = 0; i < 20000; ++i)
    {
        // The height is halved to ±1.5 so that more shapes land in the zones, which lie between y
        // = -1 and 2.5.
        const Mat4 m =
            Place({place(random), place(random) * 0.5f, place(random)}, {turn(random), turn(random), 0});
        WorldShape s;
        switch (i % 3)
        {
        case 0:
            s = MakeSphere(m, {}, size(random) * 0.5f);
            break;
        case 1:
            s = MakeCapsule(m, {}, size(random) * 0.3f, size(random) * 2, 1);
            break;
        default:
            s = MakeBox(m, {}, {size(random), size(random), size(random)});
            break;
        }
        for (const WorldShape& zone : zones)
            if (SurelyOverlap(s, zone))
            {
                ++sure;
                Contact c;
                ComputeContact(s, zone, c);
                // Checked in one direction only: a sure answer must be a real overlap, while an
                // overlap that SurelyOverlap leaves undecided is no failure.
                ASSERT_GT(c.depth, 0) << "shape " << i;
            }
    }
    EXPECT_GT(sure, 1000) << "the sweep should reach many shapes inside the zones";
}

TEST(SpatialHashTest, ARebuildHoldsOnlyTheIdsLiveInIt)
{
    SpatialHash grid;
    auto box = [](Vec3 c, float size) { return Bounds::FromCenterSize(c, {size, size, size}); };
    // A box's index is its id. The one 1000 wide is meant for the grid's list of large boxes, and
    // the last starts 50 m out, away from the query near the origin.
    std::vector<Bounds> boxes = {box({0, 0, 0}, 1), box({1, 0, 1}, 1), box({0, 0, 0}, 1000),
                                 box({50, 0, 50}, 1)};
    // Sorted and stripped of repeats, so the comparison depends neither on the order of the visits
    // nor on an id being reported more than once.
    auto seen = [&](const Bounds& query)
    {
        std::vector<uint32_t> ids;
        grid.QueryBox(query, [&](uint32_t id) { ids.push_back(id); });
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    };
    const Bounds nearOrigin = box({0, 0, 0}, 3), everywhere = box({0, 0, 0}, 4000);
    // The second list says which ids are live, one flag per box: here the last one is left out.
    grid.Build(boxes, {1, 1, 1, 0});
    EXPECT_EQ(seen(nearOrigin), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_TRUE(grid.IsLarge(2));
    // What left the grid is not found, by cell, by the large list or by a query over everything.
    boxes[3] = box({0.5f, 0, 0.5f}, 1);
    // The flags are reversed while boxes 0 to 2 keep their old bounds, so an entry left from the
    // first build would show up in either query. Only box 3, now moved near the origin, may be
    // found.
    grid.Build(boxes, {0, 0, 0, 1});
    EXPECT_EQ(seen(nearOrigin), (std::vector<uint32_t>{3}));
    EXPECT_EQ(seen(everywhere), (std::vector<uint32_t>{3}));
    EXPECT_FALSE(grid.IsLarge(2));
}
