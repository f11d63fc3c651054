/*
 * Runs bodies through whole engine frames and checks where contacts leave them and at what
 * velocity. ContactTest repeats its three scenes for five shapes: AddShape turns the parameter's
 * enum into a collider, and the checks read the collider's bounds rather than the body's centre,
 * so one expected value serves them all. BodyTest holds scenes that need no such sweep, such as
 * two bodies meeting, a moving platform, triggers, child colliders and a disabled body. The
 * distances expected rest on the frame step: 3 m/s for 100 frames is 6 m, so a step is 0.02 s.
 */
#include "PhysicsFixture.hpp"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace
{
enum class Shape
{
    Sphere,
    UprightCapsule,
    LyingCapsule,
    Box,
    TurnedBox,
};

struct ShapeCase
{
    const char* name;
    Shape shape;
};

std::string Name(const ::testing::TestParamInfo<ShapeCase>& info)
{
    return info.param.name;
}

// Sets the body's horizontal velocity every step and keeps its vertical one, as the player does.
struct Driver : Component
{
    Vec3 horizontal;
    void onPhysicsStep() override
    {
        // The horizontal velocity is written afresh every step, so what a contact took away comes
        // back on the next one. The vertical part is written back unchanged, which leaves falling
        // and landing to the physics.
        Rigidbody* rb = GetComponent<Rigidbody>();
        rb->velocity = {horizontal.x, rb->velocity.y, horizontal.z};
    }
};

class ContactTest : public testing_support::PhysicsTest, public ::testing::WithParamInterface<ShapeCase>
{
protected:
    // Every shape 0.8 m across horizontally.
    Collider& AddShape(GameObject& o, Shape s)
    {
        switch (s)
        {
        case Shape::Sphere:
            return AddSphere(o, 0.4f);
        case Shape::UprightCapsule:
            return AddCapsule(o, 0.4f, 1.8f);
        case Shape::LyingCapsule:
        {
            // The height includes the caps, so at 0.8 m with a radius of 0.4 m nothing is left
            // between them: the shape is as wide as the others along x and goes through the
            // capsule code.
            auto& c = AddCapsule(o, 0.4f, 0.8f);
            c.SetDirection(CapsuleCollider::AxisX);
            return c;
        }
        case Shape::Box:
            return AddBox(o, {0.8f, 0.8f, 0.8f});
        case Shape::TurnedBox:
            // Turned by 30°, the box reaches 0.4 · (cos 30° + sin 30°) ≈ 0.55 m from its centre
            // along x and z, which is why walls are checked against the bounds.
            o.transform().SetEulerAngles({0, 30, 0});
            return AddBox(o, {0.8f, 0.8f, 0.8f});
        }
        return AddSphere(o, 0.4f);
    }
    void Floor(Vec3 center = {0, -0.5f, 0}, Vec3 size = {40, 1, 40})
    {
        AddBox(At("floor", center), size); // top at y = 0
    }
};
} // namespace

TEST_P(ContactTest, FallsOntoAFloorAndStaysOnTop)
{
    Floor();
    GameObject& o = At("body", {1, 3, 2});
    Collider& c = AddShape(o, GetParam().shape);
    Rigidbody& rb = AddBody(o);
    float lowest = 1e9f;
    for (int i = 0; i < 500; ++i)
    {
        engine.Frame(Dt);
        // Sampled after every frame, since a body that sank in on landing and was pushed out again
        // would pass the final check.
        lowest = std::min(lowest, c.Bounds().min.y);
    }
    EXPECT_GT(lowest, -1e-3f) << "never below the surface after a step";
    EXPECT_NEAR(c.Bounds().min.y, 0.0f, 1e-3f);
    EXPECT_NEAR(rb.velocity.y, 0.0f, 1e-4f);
    EXPECT_NEAR(o.transform().Position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(o.transform().Position().z, 2.0f, 1e-4f);
}

TEST_P(ContactTest, SlidesAlongAWallKeepingItsTangentialVelocity)
{
    Floor();
    AddBox(At("wall", {-2, 1, 0}), {1, 2, 40}); // face at x = -1.5
    GameObject& o = At("body", {0, 1, 0});
    Collider& c = AddShape(o, GetParam().shape);
    Rigidbody& rb = AddBody(o);
    o.AddComponent<Driver>().horizontal = {-3, 0, 2};
    Frames(10);
    // Ten steps cover 0.6 m, short of the wall for every shape, so the measured stretch includes
    // both the impact and the slide. Over it, 2 m/s for 100 steps of 0.02 s makes 4 m.
    float startZ = o.transform().Position().z;
    Frames(100);
    EXPECT_NEAR(c.Bounds().min.x, -1.5f, 1e-3f);
    EXPECT_NEAR(o.transform().Position().z - startZ, 4.0f, 1e-3f);
    // The driver asks for -3 on every step, so a value near 0 means the contact removed it after
    // the driver ran.
    EXPECT_NEAR(rb.velocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity.z, 2.0f, 1e-4f);
    EXPECT_NEAR(c.Bounds().min.y, 0.0f, 1e-3f);
}

TEST_P(ContactTest, CrossesTheSeamBetweenTwoFloorsWithoutCatching)
{
    // The two floors meet at x = 0 with their tops level, so the second one's side face lies
    // hidden in the seam. A body that caught on it would lose x velocity and fall short of x = 3.
    Floor({-10, -0.5f, 0}, {20, 1, 20});
    Floor({10, -0.5f, 0}, {20, 1, 20});
    GameObject& o = At("body", {-3, 1, 0});
    Collider& c = AddShape(o, GetParam().shape);
    Rigidbody& rb = AddBody(o);
    o.AddComponent<Driver>().horizontal = {3, 0, 0};
    Frames(100); // 6 m: over the seam at x = 0
    EXPECT_NEAR(o.transform().Position().x, 3.0f, 1e-2f);
    EXPECT_NEAR(rb.velocity.x, 3.0f, 1e-4f);
    EXPECT_NEAR(c.Bounds().min.y, 0.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ContactTest,
                         ::testing::Values(ShapeCase{"Sphere", Shape::Sphere},
                                           ShapeCase{"UprightCapsule", Shape::UprightCapsule},
                                           ShapeCase{"LyingCapsule", Shape::LyingCapsule},
                                           ShapeCase{"Box", Shape::Box},
                                           ShapeCase{"TurnedBox", Shape::TurnedBox}),
                         Name);

class BodyTest : public testing_support::PhysicsTest
{
};

TEST_F(BodyTest, TwoDynamicBodiesMeetAndShareTheirApproach)
{
    GameObject& a = At("a", {-1, 0, 0});
    AddSphere(a, 0.5f);
    Rigidbody& ra = AddBody(a, false);
    ra.velocity = {3, 0, 0};
    GameObject& b = At("b", {1, 0, 0});
    AddSphere(b, 0.5f);
    Rigidbody& rb = AddBody(b, false);
    rb.velocity = {-1, 0, 0};
    Frames(60);
    // The spheres touch when their centres are 1 m apart, the sum of the radii. They close the
    // spare 1 m at 4 m/s in 0.25 s, well within the 60 steps, and then share (3 - 1) / 2 = 1 m/s.
    float gap = Distance(a.transform().Position(), b.transform().Position());
    EXPECT_GT(gap, 1.0f - 1e-3f);
    EXPECT_NEAR(ra.velocity.x, 1.0f, 1e-4f) << "both move on at the mean velocity";
    EXPECT_NEAR(rb.velocity.x, 1.0f, 1e-4f);
}

TEST_F(BodyTest, RisingKinematicPlatformLiftsABodyRestingOnIt)
{
    struct Lift : Component
    {
        void onPhysicsStep() override { transform().Translate({0, 0.01f, 0}); }
    };
    GameObject& platform = At("platform", {0, -0.5f, 0});
    AddBox(platform, {4, 1, 4});
    AddBody(platform, true, true);
    GameObject& o = At("crate", {0, 0.5f, 0});
    Collider& c = AddBox(o, {1, 1, 1});
    AddBody(o);
    Frames(10);
    // The lift joins only after ten frames with the crate at rest on the platform. Its 100 steps
    // of 1 cm then raise the platform's top from 0 to 1 m, where the crate's underside must be.
    platform.AddComponent<Lift>();
    Frames(100); // 1 cm a step, from the frame it starts in
    EXPECT_NEAR(platform.transform().Position().y, 0.5f, 1e-3f);
    EXPECT_NEAR(c.Bounds().min.y, 1.0f, 1e-3f);
}

TEST_F(BodyTest, TriggersNeitherPushNorArePushed)
{
    GameObject& zone = At("zone", {0, -1, 0});
    AddBox(zone, {2, 1, 2}, true);
    Record(zone, "zone");
    GameObject& o = At("ball", {0, 0, 0});
    AddSphere(o, 0.25f);
    AddBody(o);
    Frames(60); // falls 7 m
    EXPECT_LT(o.transform().Position().y, -5.0f);
    EXPECT_EQ(zone.transform().Position(), (Vec3{0, -1, 0}));
    // Stops the test on a short trace, since front() and back() below need entries to read.
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace.front().substr(0, 16), "zone.enter(ball)");
    EXPECT_EQ(trace.back().substr(0, 15), "zone.exit(ball)");
}

TEST_F(BodyTest, ChildCollidersMoveWithTheirBodyAndCollideForIt)
{
    AddBox(At("floor", {0, -0.5f, 0}), {10, 1, 10});
    GameObject& o = At("body", {0, 3, 0});
    Rigidbody& rb = AddBody(o);
    // The foot is the body's only collider. Its centre comes to rest at its radius, 0.2 m, and the
    // body sits 1 m above that, at 1.2.
    GameObject& foot = Make("foot", &o.transform());
    foot.transform().SetLocalPosition({0, -1, 0});
    Collider& c = AddSphere(foot, 0.2f);
    Frames(200);
    EXPECT_NEAR(c.Bounds().min.y, 0.0f, 1e-3f);
    EXPECT_NEAR(o.transform().Position().y, 1.2f, 1e-3f);
    EXPECT_NEAR(rb.velocity.y, 0.0f, 1e-4f);
}

TEST_F(BodyTest, DisabledBodyLeavesItsCollidersStatic)
{
    GameObject& o = At("body", {0, 3, 0});
    AddSphere(o, 0.5f);
    Rigidbody& rb = AddBody(o);
    Frames(5);
    // The body has to have fallen before it is switched off. After that its height is compared
    // exactly, as nothing may move it at all.
    float y = o.transform().Position().y;
    EXPECT_LT(y, 3.0f);
    rb.SetEnabled(false);
    EXPECT_EQ(world().BodyCount(), 0u);
    Frames(5);
    EXPECT_EQ(o.transform().Position().y, y);
}
