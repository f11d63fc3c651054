// Cameras: projection to the screen and back, frustum planes, planes and rays, the main camera,
// the follow camera.
#include "../EngineFixture.hpp"

#include "platform/assets/AssetDatabase.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/FollowCamera.hpp"
#include "platform/tween/TweenManager.hpp"

#include <cmath>

using namespace platform;

namespace
{
// Checks a camera's geometry against hand-worked numbers and against itself: points go to pixels
// and back, and the matrices, rays and frustum planes must agree with those pixels. The expected
// pixels rest on a 540 x 960 screen and a 60 degree vertical field of view. The projection tests
// read the camera right after posing it, while the follow, tween and destruction tests must run
// frames before their effects can be seen.
class CameraTest : public testing_support::EngineTest
{
protected:
    // The object is posed before the camera is added, so the component never sees a default pose.
    // The object holds the component, so the reference is good until that object is destroyed.
    Camera& MakeCamera(const std::string& name, Vec3 position = {}, Vec3 euler = {})
    {
        GameObject& o = Make(name);
        o.transform().SetPosition(position);
        o.transform().SetEulerAngles(euler);
        return o.AddComponent<Camera>();
    }
};

// The tolerance is absolute and per axis. A failure reports a line in this helper, so callers that
// loop add a trace to tell their cases apart.
void ExpectNear(Vec3 got, Vec3 want, float eps = 1e-3f)
{
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

TEST_F(CameraTest, WorldToScreenPointOfAKnownCamera)
{
    Camera& cam = MakeCamera("Cam"); // at the origin looking along +Z, 60 degrees, 540 x 960
    // Half the field of view: at depth 10 the view reaches 10 * 0.577 = 5.77 up and, scaled by the
    // aspect, about 3.25 sideways.
    const float tanY = std::tan(30 * Deg2Rad);
    const float tanX = tanY * 540.0f / 960.0f;
    // The screen z is the depth in world units. In the last case x = 5 * tanX is the whole half
    // width at depth 5, so it lands on pixel 540.
    struct Case
    {
        Vec3 world;
        Vec3 screen;
        const char* why;
    } cases[] = {
        {{0, 0, 10}, {270, 480, 10}, "straight ahead: the centre"},
        {{0, 10 * tanY, 10}, {270, 960, 10}, "on the top edge"},
        {{-10 * tanX, -10 * tanY, 10}, {0, 0, 10}, "the bottom-left corner"},
        {{5 * tanX, 0, 5}, {540, 480, 5}, "the right edge, nearer"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        ExpectNear(cam.WorldToScreenPoint(c.world), c.screen);
    }
    EXPECT_LT(cam.WorldToScreenPoint({0, 0, -5}).z, 0) << "behind the camera";
    // Depth is measured along the view axis, not as the distance to the point, which would be
    // about 5.48 here.
    EXPECT_NEAR(cam.WorldToScreenPoint({1, 2, -5}).z, -5, 1e-5f);

    // Turned round and moved, the same point ahead still lands in the centre.
    cam.transform().SetPosition({3, 1, 2});
    // Half a turn makes forward -Z, so z = -8 is 10 ahead of z = 2.
    cam.transform().SetEulerAngles({0, 180, 0});
    ExpectNear(cam.WorldToScreenPoint({3, 1, -8}), {270, 480, 10});
    // The new size counts on the next call, with no frame run and no change to the camera.
    engine.Input().SetScreenSize(1000, 500);
    ExpectNear(cam.WorldToScreenPoint({3, 1, -8}), {500, 250, 10});
}

TEST_F(CameraTest, ScreenPointToRayInvertsWorldToScreenPoint)
{
    // All three angles are non-zero, so a rotation applied in the wrong order or sense would show.
    Camera& cam = MakeCamera("Cam", {1, 8, -6}, {35, 20, 10});
    for (Vec2 p : {Vec2(270, 480), Vec2(0, 0), Vec2(540, 960), Vec2(13, 700), Vec2(400, 91)})
        for (float d : {0.5f, 7.0f, 80.0f})
        {
            Ray ray = cam.ScreenPointToRay(p);
            Vec3 back = cam.WorldToScreenPoint(ray.GetPoint(d));
            EXPECT_NEAR(back.x, p.x, 1e-2f);
            EXPECT_NEAR(back.y, p.y, 1e-2f);
            EXPECT_NEAR(ray.direction.Length(), 1, 1e-5f);
            // Depth is passed here rather than d, because the two differ off centre: 7 units along
            // a corner ray cover only about 5.8 of depth.
            ExpectNear(cam.ScreenToWorldPoint(Vec3(p.x, p.y, back.z)), ray.GetPoint(d), 1e-2f);
        }
    Ray centre = cam.ScreenPointToRay(Vec2(270, 480));
    ExpectNear(centre.direction, cam.transform().Forward(), 1e-5f);
    // Rays start on the near plane, so distances along them count from there and not from the
    // camera.
    ExpectNear(centre.origin, cam.transform().Position() + cam.transform().Forward() * cam.nearClipPlane,
               1e-4f);
}

TEST_F(CameraTest, ViewAndProjectionMatricesAgreeWithWorldToScreenPoint)
{
    // What a GL renderer draws must land where the UI and the pointer think it is, unmirrored.
    Camera& cam = MakeCamera("Cam", {-2, 6, -9}, {25, -40, 5});
    // The view matrix applies first, then the projection.
    const Mat4 viewProjection = cam.ProjectionMatrix() * cam.ViewMatrix();
    const Transform& t = cam.transform();
    // The third point lies off screen: at depth 7 the half width is 2.27, so x = -3 gives ndc
    // -1.32, about pixel -86. Neither path may clamp it.
    for (Vec3 local : {Vec3(0, 0, 5), Vec3(1, 2, 10), Vec3(-3, -1, 7), Vec3(0.5f, -2, 50)})
    {
        const Vec3 world = t.TransformPoint(local);
        const Vec3 ndc = viewProjection.MultiplyPoint(world);
        const Vec3 screen = cam.WorldToScreenPoint(world);
        EXPECT_NEAR((ndc.x + 1) * 0.5f * 540, screen.x, 1e-2f);
        EXPECT_NEAR((ndc.y + 1) * 0.5f * 960, screen.y, 1e-2f);
    }
    // Near maps to -1 and far to 1, the depth range of GL clip space.
    EXPECT_NEAR(viewProjection.MultiplyPoint(t.Position() + t.Forward() * cam.nearClipPlane).z, -1, 1e-4f);
    EXPECT_NEAR(viewProjection.MultiplyPoint(t.Position() + t.Forward() * cam.farClipPlane).z, 1, 1e-3f);
    ExpectNear(cam.ViewMatrix().MultiplyPoint(t.Position() + t.Right()), {1, 0, 0}, 1e-5f);
}

TEST_F(CameraTest, FrustumPlanesAreLeftRightBottomTopNearFarFacingIn)
{
    Camera& cam = MakeCamera("Cam", {2, 3, 4}, {10, 30, 0});
    const auto planes = cam.FrustumPlanes();
    const Transform& t = cam.transform();

    // Each screen edge's ray lies in its side plane; the centre ray is inside all six.
    const Vec2 edges[4] = {{0, 480}, {540, 480}, {270, 0}, {270, 960}};
    for (int i = 0; i < 4; ++i)
    {
        // The edge midpoints are listed in plane order, so one index serves both arrays.
        Ray r = cam.ScreenPointToRay(edges[i]);
        EXPECT_NEAR(planes[i].GetDistanceToPoint(r.GetPoint(50)), 0, 1e-3f) << "plane " << i;
    }
    const Vec3 inside = t.Position() + t.Forward() * 20;
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(planes[i].GetSide(inside)) << "plane " << i;
    EXPECT_NEAR(planes[4].GetDistanceToPoint(t.Position() + t.Forward() * cam.nearClipPlane), 0, 1e-4f);
    EXPECT_NEAR(planes[5].GetDistanceToPoint(t.Position() + t.Forward() * cam.farClipPlane), 0, 1e-2f);

    // Off to one side, a point is outside exactly that side's plane.
    const Vec3 farLeft = inside - t.Right() * 100;
    // At depth 20 the view reaches only about 6.5 sideways and 11.5 up, so 100 is well outside.
    const Vec3 farUp = inside + t.Up() * 100;
    const Vec3 behind = t.Position() - t.Forward();
    EXPECT_FALSE(planes[0].GetSide(farLeft));
    EXPECT_TRUE(planes[1].GetSide(farLeft));
    EXPECT_FALSE(planes[3].GetSide(farUp));
    EXPECT_TRUE(planes[2].GetSide(farUp));
    EXPECT_FALSE(planes[4].GetSide(behind));
    // A point behind the camera fails the near plane yet is still on the inner side of the far
    // one.
    EXPECT_TRUE(planes[5].GetSide(behind));
}

TEST_F(CameraTest, PlaneRaycastAheadBehindAndParallel)
{
    const Plane ground(Vec3::Up(), Vec3(0, 1, 0));
    float enter = -1;
    EXPECT_TRUE(ground.Raycast(Ray({0, 5, 0}, {0, -1, 1}), enter));
    // The distance is in world units along the ray: dropping 4 at 45 degrees takes 4 * 1.414 =
    // 5.66.
    EXPECT_NEAR(enter, 4 * std::sqrt(2.0f), 1e-4f);
    EXPECT_FALSE(ground.Raycast(Ray({0, 5, 0}, {0, 1, 0}), enter));
    EXPECT_NEAR(enter, -4, 1e-5f) << "behind: the distance comes back negative";
    EXPECT_FALSE(ground.Raycast(Ray({0, 5, 0}, {1, 0, 0}), enter));
    // A miss writes the distance too, replacing the -4 left by the call before.
    EXPECT_EQ(enter, 0) << "parallel";
    EXPECT_NEAR(ground.GetDistanceToPoint({7, -2, 3}), -3, 1e-6f);
    EXPECT_FALSE(ground.GetSide({7, -2, 3}));
    ExpectNear(ground.ClosestPointOnPlane({7, -2, 3}), {7, 1, 3});
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledMarkedMainElseTheFirst)
{
    EXPECT_EQ(Camera::Main(engine), nullptr);
    Camera& a = MakeCamera("A");
    Camera& b = MakeCamera("B");
    Camera& c = MakeCamera("C");
    EXPECT_EQ(Camera::Main(engine), &a);
    // A flag flipped on an enabled camera counts at once.
    c.isMain = true;
    EXPECT_EQ(Camera::Main(engine), &c);
    b.isMain = true;
    // Both B and C are marked now, and B was enabled earlier.
    EXPECT_EQ(Camera::Main(engine), &b);
    // Enabled again, B comes after C.
    b.SetEnabled(false);
    EXPECT_EQ(Camera::Main(engine), &c);
    b.SetEnabled(true);
    EXPECT_EQ(Camera::Main(engine), &c);
    c.gameObject().SetActive(false);
    // The order was A, C, B; without C, the marked B wins over the earlier A.
    EXPECT_EQ(Camera::Main(engine), &b);
    b.isMain = false;
    EXPECT_EQ(Camera::Main(engine), &a);
    scene().Destroy(&a.gameObject());
    scene().Destroy(&b.gameObject());
    // Destroyed objects go at the end of a frame, so one has to run.
    Frames(1);
    EXPECT_EQ(Camera::Main(engine), nullptr);
    c.gameObject().SetActive(true);
    EXPECT_EQ(Camera::Main(engine), &c);
}

TEST_F(CameraTest, FollowCameraKeepsItsOffsetAsTheTargetMovesAndLooksAtIt)
{
    GameObject& player = Make("Player");
    Camera& cam = MakeCamera("Cam");
    auto& follow = cam.gameObject().AddComponent<FollowCamera>();
    follow.SetTarget(&player.transform());
    follow.SetFollowOffset({0, 8, -6});

    for (Vec3 p : {Vec3(0, 0, 0), Vec3(3, 0, 1), Vec3(-10, 2, 40)})
    {
        player.transform().SetPosition(p);
        Frames(1);
        ExpectNear(cam.transform().Position(), p + Vec3(0, 8, -6));
        // The offset (0, 8, -6) is 10 long, so a camera looking at its target sees it centred at
        // depth 10.
        ExpectNear(cam.WorldToScreenPoint(p), {270, 480, 10});
    }

    // Damping: part of the way each frame, 99% of it after `damping` seconds.
    follow.SetDamping(0.5f);
    player.transform().SetPosition({10, 2, 40});
    Frames(1);
    // The last undamped target had x = -10, so the camera has 20 to cover.
    const float moved = cam.transform().Position().x - (-10);
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, 20 * 0.5f);
    Frames(24); // 25 frames of 0.02 s
    // 99% of 20 leaves 0.2, just within the 0.22 allowed.
    EXPECT_NEAR(cam.transform().Position().x, 10, 20 * 0.011f);
}

TEST_F(CameraTest, ATweenDrivesTheFollowOffsetThroughTheBody)
{
    GameObject& player = Make("Player");
    auto& follow = Make("Cam").AddComponent<FollowCamera>();
    follow.SetTarget(&player.transform());
    follow.SetFollowOffset({0, 5, -5});
    // The tween's callbacks share this reference, which turns false once the body is gone.
    Ref<FollowBody> body = &follow.Body();
    engine.Tweens().To([body] { return body->FollowOffset(); }, [body](Vec3 v) { body->SetFollowOffset(v); },
                       Vec3(0, 9, -9), 0.1f);
    // Ten frames of 0.02 s outlast the 0.1 s tween. The player stays at the origin, so the
    // camera's position equals the offset.
    Frames(10);
    ExpectNear(follow.FollowOffset(), {0, 9, -9});
    ExpectNear(follow.transform().Position(), {0, 9, -9});
    scene().Destroy(&follow.gameObject());
    Frames(1);
    EXPECT_FALSE(body) << "the body goes with its camera";
}

TEST_F(CameraTest, CamerasLoadFromScenes)
{
    // Serves the build list and both scenes from memory, and fails for other paths as a missing
    // file would.
    engine.Assets().SetFileReader(
        [](const std::string& path, std::string& text, std::string& error)
        {
            if (path == "build.json")
                text = R"({"scenes": ["scenes/Cam.json", "scenes/Bad.json"]})";
            else if (path == "scenes/Cam.json")
                text = R"({"objects": [{"id": "player", "position": [1, 0, 2]},
                    {"id": "cam", "components": [{"type": "Camera", "fieldOfView": 40, "isMain": true},
                      {"type": "FollowCamera", "target": "#player", "followOffset": [0, 10, -4], "damping": 0.2}]}]})";
            else if (path == "scenes/Bad.json")
                text = R"({"objects": [{"id": "cam", "components": [
                    {"type": "Camera", "nearClipPlane": 5, "farClipPlane": 2}]}]})";
            else
            {
                error = "no such file";
                return false;
            }
            return true;
        });
    ASSERT_TRUE(engine.LoadSceneNow("Cam")) << log.Entries().back().text;
    Camera* cam = Camera::Main(engine);
    ASSERT_TRUE(cam);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
    // The player at (1, 0, 2) plus the offset (0, 10, -4) gives the position expected below.
    Frames(1);
    // The first frame goes straight there, damping or not.
    ExpectNear(cam->transform().Position(), {1, 10, -2});

    // Its near plane at 5 lies past its far plane at 2, which must fail the load and log the
    // reason.
    EXPECT_FALSE(engine.LoadSceneNow("Bad"));
    EXPECT_TRUE(log.Contains("farClipPlane must lie beyond nearClipPlane"));
}
} // namespace
