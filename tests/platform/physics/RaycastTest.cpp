/*
 * Casts rays into small hand-built scenes and checks which collider is hit, where, and in what
 * order. One fixture lays colliders in a row along +x and reduces hits to object names, so that
 * filtering by layer, trigger, distance and enabled state reads as plain string comparisons. A
 * second, parameterised fixture checks exact distances and normals on scaled, rounded and turned
 * shapes. Most casts run without stepping the engine first, so they also rely on colliders being
 * visible to queries as soon as they are added.
 */
#include "PhysicsFixture.hpp"

using namespace platform;

namespace
{
class RaycastTest : public testing_support::PhysicsTest
{
protected:
    // Along +x: a trigger at 2, boxes at 5 (layer 0), 10 (layer 3) and 15 (layer 0).
    void Row()
    {
        AddSphere(At("trigger", {2, 0, 0}), 0.5f, true);
        AddBox(At("near", {5, 0, 0}), {1, 1, 1});
        AddBox(At("mid", {10, 0, 0}), {1, 1, 1}).layer = 3;
        AddBox(At("far", {15, 0, 0}), {1, 1, 1});
    }
    // A miss becomes "none", so no object in these tests may have that name.
    static std::string Hit(const std::optional<RaycastHit>& h)
    {
        return h ? h->collider->gameObject().Name() : "none";
    }
    // Keeps the order of the hits, so comparing with a list also checks that the nearest comes
    // first.
    std::vector<std::string> Names(const std::vector<RaycastHit>& hits)
    {
        std::vector<std::string> out;
        for (const auto& h : hits)
            out.push_back(h.collider->gameObject().Name());
        return out;
    }
};
} // namespace

TEST_F(RaycastTest, NearestHitFirstWithPointNormalAndDistance)
{
    Row();
    auto h = world().Raycast({0, 0, 0}, {10, 0, 0}); // the direction need not be unit
    ASSERT_TRUE(h);
    EXPECT_EQ(Hit(h), "near");
    // The near face is at 5 - 0.5. Distance is in metres, not in multiples of the direction, which
    // would give 0.45 here.
    EXPECT_FLOAT_EQ(h->distance, 4.5f);
    EXPECT_TRUE(NearlyEqual(h->point, {4.5f, 0, 0}));
    EXPECT_TRUE(NearlyEqual(h->normal, {-1, 0, 0}));
    EXPECT_EQ(Names(world().RaycastAll({0, 0, 0}, {1, 0, 0})),
              (std::vector<std::string>{"near", "mid", "far"}));
}

TEST_F(RaycastTest, MasksTriggersAndDistanceSelectTheColliders)
{
    Row();
    const Vec3 o{0, 0, 0}, x{1, 0, 0};
    const float inf = PhysicsWorld::Infinity;
    // Bit n of the mask selects layer n, so this leaves only "mid".
    EXPECT_EQ(Hit(world().Raycast(o, x, inf, 1u << 3)), "mid");
    EXPECT_EQ(Hit(world().Raycast(o, x, inf, ~(1u << 0))), "mid");
    EXPECT_EQ(Hit(world().Raycast(o, x, inf, 0)), "none") << "an empty mask hits nothing";
    // Triggers are skipped unless the last argument is true; then the sphere's surface at 1.5
    // comes before the box at 4.5.
    EXPECT_EQ(Hit(world().Raycast(o, x, inf, PhysicsWorld::AllLayers, true)), "trigger");
    EXPECT_EQ(Hit(world().Raycast(o, x, 4.4f)), "none");
    // The limit is inclusive: a face at exactly 4.5 still counts.
    EXPECT_EQ(Hit(world().Raycast(o, x, 4.5f)), "near");
    // A zero direction cannot be normalised and must give a miss.
    EXPECT_EQ(Hit(world().Raycast(o, {0, 0, 0})), "none");
    EXPECT_EQ(Hit(world().Raycast(o, -x)), "none");
    EXPECT_EQ(Names(world().RaycastAll(o, x, inf, ~(1u << 3), true)),
              (std::vector<std::string>{"trigger", "near", "far"}));
    // The faces are at 4.5, 9.5 and 14.5, so 12 reaches two of them.
    EXPECT_EQ(Names(world().RaycastAll(o, x, 12.0f)), (std::vector<std::string>{"near", "mid"}));
}

TEST_F(RaycastTest, StartingInsideAColliderSkipsIt)
{
    Row();
    EXPECT_EQ(Hit(world().Raycast({5, 0, 0}, {1, 0, 0})), "mid");
}

TEST_F(RaycastTest, DisabledAndInactiveCollidersAreNotHit)
{
    Row();
    scene().Find("near")->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_EQ(Hit(world().Raycast({0, 0, 0}, {1, 0, 0})), "mid");
    scene().Find("mid")->SetActive(false);
    EXPECT_EQ(Hit(world().Raycast({0, 0, 0}, {1, 0, 0})), "far");
}

TEST_F(RaycastTest, CollidersAreHitWhereTheyStandNow)
{
    GameObject& o = At("mover", {5, 0, 0});
    AddBox(o, {1, 1, 1});
    Frames(1);
    // No frame runs between this move and the casts, so a query that used the pose from the last
    // step would still find the box at x = 5.
    o.transform().SetPosition({0, 0, 7});
    EXPECT_EQ(Hit(world().Raycast({0, 0, 0}, {1, 0, 0})), "none");
    EXPECT_EQ(Hit(world().Raycast({0, 0, 0}, {0, 0, 1})), "mover");
}

struct ShapeRay
{
    const char* name;
    Vec3 origin, direction;
    // Negative means the ray must miss, and the normal is then ignored.
    float distance;
    Vec3 normal;
};

class ShapeRayTest : public testing_support::PhysicsTest, public ::testing::WithParamInterface<ShapeRay>
{
};

TEST_P(ShapeRayTest, HitsTheSurface)
{
    // A sphere of radius 1 at z = 5 (radius 0.5 scaled by 2), an upright capsule 3 m tall at
    // x = 10, a box turned 45 degrees about Y at x = 20.
    GameObject& big = At("big", {0, 0, 5});
    big.transform().SetLocalScale({2, 2, 2});
    AddSphere(big, 0.5f);
    AddCapsule(At("capsule", {10, 0, 5}), 0.5f, 3.0f);
    GameObject& turned = At("turned", {20, 0, 5});
    turned.transform().SetEulerAngles({0, 45, 0});
    AddBox(turned, {1, 1, 1});

    const ShapeRay& c = GetParam();
    auto h = world().Raycast(c.origin, c.direction);
    if (c.distance < 0)
    {
        EXPECT_FALSE(h) << "a miss, even with no distance limit";
        return;
    }
    ASSERT_TRUE(h);
    EXPECT_NEAR(h->distance, c.distance, 1e-4f);
    EXPECT_TRUE(NearlyEqual(h->normal, c.normal, 1e-4f))
        << h->normal.x << " " << h->normal.y << " " << h->normal.z;
}

// The angled ray aims at the lower cap's centre (y = -1, z = 5), which is 2 m away in both y and
// z: 2.828 less the radius 0.5. The turned box has its edge at z = 5 - 0.707; 0.3 m to the side,
// its 45 degree face lies 0.3 m deeper, giving 4.593. The ray past the capsule runs at y = 3,
// above its top at 1.5.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapeRayTest,
                         ::testing::Values(ShapeRay{"ScaledSphere", {0, 0, 0}, {0, 0, 1}, 4.0f, {0, 0, -1}},
                                           ShapeRay{"CapsuleSide", {10, 1, 0}, {0, 0, 1}, 4.5f, {0, 0, -1}},
                                           ShapeRay{"CapsuleCap", {10, 10, 5}, {0, -1, 0}, 8.5f, {0, 1, 0}},
                                           ShapeRay{"LowerCapAtAnAngle",
                                                    {10, -3, 3},
                                                    {0, 1, 1},
                                                    2.8284271f - 0.5f,
                                                    {0, -0.70710678f, -0.70710678f}},
                                           ShapeRay{"PastTheCapsule", {10, 3, 0}, {0, 0, 1}, -1, {}},
                                           ShapeRay{"TurnedBoxCorner",
                                                    {20.3f, 0, 0},
                                                    {0, 0, 1},
                                                    5 - 0.70710678f + 0.3f,
                                                    {0.70710678f, 0, -0.70710678f}}),
                         [](const auto& info) { return std::string(info.param.name); });
