// The off-screen pointers: which edge an icon goes to and how it is turned, when it shows and
// hides, how it grows, shrinks and glides.
//
// The view is a square screen, 1000 x 1000 pixels, from a camera at the origin looking along +Z
// with a 90 degree field of view; the player stands 10 ahead of it, so the view's sides pass
// through x = ±10 and y = ±10 at the player's depth.
#include "guidance/PointerArrow/PointerArrow.hpp"
#include "guidance/GuidanceTypes.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/scene/Transform.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace platform;
using PointerArrow::IPointerTarget;
using PointerArrow::PointerArrowController;
using PointerArrow::PointerIcon;

constexpr float Dt = 0.02f;

struct Spot final : Trackable, IPointerTarget
{
    Vec3 at;
    explicit Spot(Vec3 p) : at(p) {}
    Vec3 GetPosition() const override { return at; }
};

class PointerArrowTest : public ::testing::Test
{
protected:
    PointerArrowTest()
    {
        engine.Assets().SetFileReader(AssetDatabase::MemoryReader(files));
        RegisterGuidanceTypes(engine.Assets().Types());
        engine.Input().SetScreenSize(1000, 1000);
        files["build.json"] = R"({"scenes": ["scenes/View.json"]})";
        files["templates/Icon.json"] = R"({"id": "Icon", "components": [
            {"type": "RectTransform", "sizeDelta": [20, 20]}, {"type": "PointerIcon", "smooth": 1}]})";
        files["scenes/View.json"] = R"({"objects": [
            {"id": "camera", "components": [{"type": "Camera", "fieldOfView": 90, "isMain": true}]},
            {"id": "player", "position": [0, 0, 10]},
            {"id": "ui", "components": [
                {"type": "Canvas"},
                {"type": "PointerArrowController", "pointerTemplate": "templates/Icon.json", "_camera": "#camera"}]}]})";
    }

    void Load()
    {
        ASSERT_TRUE(engine.LoadSceneNow("View")) << log.Entries().back().text;
        controller = scene().FindObjectOfType<PointerArrowController>();
        ASSERT_NE(controller, nullptr);
    }
    // One icon per position, switched on.
    void PointAt(const std::vector<Vec3>& positions)
    {
        std::vector<IPointerTarget*> list;
        for (Vec3 p : positions)
        {
            spots.push_back(std::make_unique<Spot>(p));
            list.push_back(spots.back().get());
        }
        controller->Init(list, scene().Find("player")->transform());
        controller->Activate(true);
    }
    PointerIcon& Icon(size_t i) { return *controller->pointerTargets.at(i).PointerIcon; }

    Scene& scene() { return engine.GetScene(); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            engine.Frame(Dt);
    }

    LogCapture log;
    std::map<std::string, std::string> files;
    std::vector<std::unique_ptr<Spot>> spots;
    Engine engine;
    PointerArrowController* controller = nullptr;
};

struct EdgeCase
{
    const char* what;
    Vec3 target;
    Vec2 screen;  // where the icon ends up
    Vec3 outward; // where its graphic, pointing up unturned, points
};

TEST_F(PointerArrowTest, AnOffScreenTargetGetsItsIconAtTheEdgeItsLineLeavesByTurnedOutwards)
{
    const EdgeCase cases[] = {
        {"left", {-100, 0, 10}, {0, 500}, {-1, 0, 0}},
        {"right", {100, 0, 10}, {1000, 500}, {1, 0, 0}},
        {"bottom", {0, -100, 10}, {500, 0}, {0, -1, 0}},
        {"top", {0, 100, 10}, {500, 1000}, {0, 1, 0}},
        // Both the left and the top side are crossed: the nearer crossing decides, whatever the
        // order of the planes.
        {"left before top", {-100, 30, 10}, {0, 650}, {-1, 0, 0}},
        {"top before left", {-30, 100, 10}, {350, 1000}, {0, 1, 0}},
        // Through the corner: both at the same distance, and the left plane comes first.
        {"corner", {-100, 100, 10}, {0, 1000}, {-1, 0, 0}},
    };
    Load();
    std::vector<Vec3> targets;
    for (const EdgeCase& c : cases)
        targets.push_back(c.target);
    PointAt(targets);

    // The corner's tie is real: the left and the top plane meet the ray at the same distance.
    const auto planes = Camera::Main(engine)->FrustumPlanes();
    const Ray corner(Vec3(0, 0, 10), Vec3(-1, 1, 0));
    float left = 0, top = 0;
    ASSERT_TRUE(planes[0].Raycast(corner, left));
    ASSERT_TRUE(planes[3].Raycast(corner, top));
    ASSERT_EQ(left, top);

    Frames(30);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        const PointerIcon& icon = Icon(i);
        const Transform& t = icon.transform();
        EXPECT_TRUE(icon.isShow);
        EXPECT_TRUE(NearlyEqual(t.LocalScale(), Vec3::One()));
        EXPECT_NEAR(t.Position().x, cases[i].screen.x, 0.5f);
        EXPECT_NEAR(t.Position().y, cases[i].screen.y, 0.5f);
        EXPECT_TRUE(NearlyEqual(t.Rotation() * Vec3::Up(), cases[i].outward));
    }
}

TEST_F(PointerArrowTest, ATargetInViewHasNoIconAndOneLeavingTheViewGetsItsIconBack)
{
    Load();
    // Inside the view, and ahead of the view's sides wherever it lies beyond the player.
    PointAt({{3, 2, 15}, {0, 0, 500}});
    Frames(30);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(Icon(i).isShow);
        EXPECT_EQ(Icon(i).transform().LocalScale(), Vec3::Zero());
    }

    spots[0]->at = {-40, 2, 15};
    Frames(30);
    EXPECT_TRUE(Icon(0).isShow);
    EXPECT_NEAR(Icon(0).transform().Position().x, 0, 0.5f);
    spots[0]->at = {3, 2, 15};
    Frames(30);
    EXPECT_FALSE(Icon(0).isShow);
    // Each step of the first shrink asked for another one, so the last of them ends half a
    // second after the first.
    EXPECT_GT(Icon(0).transform().LocalScale().x, 0.0f);
    Frames(30);
    EXPECT_EQ(Icon(0).transform().LocalScale(), Vec3::Zero());
}

TEST_F(PointerArrowTest, SwitchingOffShrinksEveryIconWhereItStandsAndStopsTheUpdate)
{
    Load();
    PointAt({{-100, 0, 10}, {0, 100, 10}, {3, 2, 15}});
    Frames(30);
    const Vec3 leftEdge = Icon(0).transform().Position();
    ASSERT_TRUE(Icon(0).isShow && Icon(1).isShow && !Icon(2).isShow);

    controller->Activate(false);
    // Moved where an update would send the icons elsewhere and show the third.
    spots[0]->at = {100, 0, 10};
    spots[2]->at = {0, -100, 10};
    Frames(30);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(Icon(i).isShow) << i;
        EXPECT_EQ(Icon(i).transform().LocalScale(), Vec3::Zero()) << i;
    }
    EXPECT_TRUE(NearlyEqual(Icon(0).transform().Position(), leftEdge));

    controller->Activate(true);
    Frames(30);
    EXPECT_TRUE(Icon(0).isShow && Icon(2).isShow);
    EXPECT_NEAR(Icon(0).transform().Position().x, 1000, 0.5f);
}

TEST_F(PointerArrowTest, InitWithNoTargetsCreatesNoIcons)
{
    Load();
    Transform& canvas = scene().Find("ui")->transform();
    PointAt({});
    Frames(5);
    EXPECT_TRUE(controller->pointerTargets.empty());
    EXPECT_EQ(canvas.ChildCount(), 0u);

    PointAt({{-100, 0, 10}, {100, 0, 10}});
    ASSERT_EQ(canvas.ChildCount(), 2u);
    EXPECT_EQ(canvas.Children()[1], &Icon(1).transform());
    EXPECT_EQ(Icon(0).transform().LocalScale(), Vec3::Zero());
}

TEST_F(PointerArrowTest, ATargetThatGoesAwayLosesItsIcon)
{
    Load();
    PointAt({{-100, 0, 10}});
    Frames(30);
    ASSERT_TRUE(Icon(0).isShow);
    spots.clear();
    Frames(30);
    EXPECT_FALSE(Icon(0).isShow);
}

TEST_F(PointerArrowTest, DataFilesNeedAnIconTemplateAndACanvas)
{
    const std::pair<const char*, const char*> bad[] = {
        {R"({"type": "PointerArrowController"})", "pointerTemplate"},
        {R"({"type": "PointerArrowController", "pointerTemplate": "templates/Plain.json"})", "PointerIcon"},
    };
    files["templates/Plain.json"] = R"({"id": "Plain"})";
    for (const auto& [component, expected] : bad)
    {
        files["scenes/View.json"] =
            std::string(R"({"objects": [{"id": "ui", "components": [{"type": "Canvas"}, )") + component +
            "]}]}";
        EXPECT_FALSE(engine.LoadSceneNow("View")) << component;
        EXPECT_NE(log.Entries().back().text.find(expected), std::string::npos) << log.Entries().back().text;
    }
    files["scenes/View.json"] =
        R"({"objects": [{"id": "ui", "components": [{"type": "PointerArrowController", "pointerTemplate": "templates/Icon.json"}]}]})";
    EXPECT_FALSE(engine.LoadSceneNow("View"));
    EXPECT_NE(log.Entries().back().text.find("Canvas"), std::string::npos) << log.Entries().back().text;
}

// An icon on its own, at the origin of the world.
class PointerIconTest : public ::testing::Test
{
protected:
    PointerIcon& MakeIcon(float smooth)
    {
        auto& icon = engine.GetScene().CreateObject("Icon").AddComponent<PointerIcon>();
        icon.smooth = smooth;
        return icon;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            engine.Frame(Dt);
    }

    LogCapture log;
    Engine engine;
};

TEST_F(PointerIconTest, AShowDuringTheShrinkIsIgnoredAndTheIconGrowsOnlyOnALaterShow)
{
    PointerIcon& icon = MakeIcon(1);
    Transform& t = icon.transform();
    EXPECT_EQ(t.LocalScale(), Vec3::Zero());

    icon.Show();
    Frames(30);
    EXPECT_TRUE(NearlyEqual(t.LocalScale(), Vec3::One()));

    icon.Hide();
    Frames(10);
    EXPECT_TRUE(icon.isShow) << "the flag stays set while the shrink runs";
    EXPECT_GT(t.LocalScale().x, 0.0f);
    EXPECT_LT(t.LocalScale().x, 1.0f);
    icon.Show();
    Frames(20);
    EXPECT_FALSE(icon.isShow);
    EXPECT_EQ(t.LocalScale(), Vec3::Zero());
    Frames(10);
    EXPECT_EQ(t.LocalScale(), Vec3::Zero());

    icon.Show();
    Frames(30);
    EXPECT_TRUE(icon.isShow);
    EXPECT_TRUE(NearlyEqual(t.LocalScale(), Vec3::One()));
}

TEST_F(PointerIconTest, AHiddenIconTakesNoPositionAndStaysWhereItIs)
{
    PointerIcon& icon = MakeIcon(1);
    icon.SetPosition({100, 50, 3}, Quat::Euler(0, 0, 90));
    Frames(5);
    EXPECT_EQ(icon.targetPosition, Vec3::Zero());
    EXPECT_EQ(icon.transform().Position(), Vec3::Zero());
    EXPECT_TRUE(SameRotation(icon.transform().Rotation(), Quat::Identity()));

    icon.Show();
    icon.SetPosition({100, 50, 3}, Quat::Euler(0, 0, 90));
    EXPECT_TRUE(SameRotation(icon.transform().Rotation(), Quat::Euler(0, 0, 90)));
    Frames(1);
    EXPECT_TRUE(NearlyEqual(icon.transform().Position(), {100, 50, 3}));
}

TEST_F(PointerIconTest, SmoothIsTheShareOfTheRemainingWayCoveredEachPhysicsStep)
{
    struct Case
    {
        float smooth;
        float afterOne, afterTwo; // share of the way covered
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {0.25f, 0.25f, 0.4375f}, {1.5f, 1, 1}, {-0.5f, 0, 0}};
    const Vec3 goal(100, -40, 8);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smooth);
        PointerIcon& icon = MakeIcon(c.smooth);
        icon.Show();
        icon.SetPosition(goal, Quat::Identity());
        Frames(1);
        EXPECT_TRUE(NearlyEqual(icon.transform().Position(), goal * c.afterOne));
        Frames(1);
        EXPECT_TRUE(NearlyEqual(icon.transform().Position(), goal * c.afterTwo));
    }
}
} // namespace
