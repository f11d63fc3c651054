// The tutorial's six states driven by stand-ins for the trampoline's and the player's fill, the
// coin balance and the upgrade zone; and the guide arrow's layout between two transforms.
#include "characters/PlayerInflateController.hpp"
#include "economy/UpgradeController.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "guidance/GuidanceTypes.hpp"
#include "guidance/OnboardingArrow.hpp"
#include "guidance/OnboardingController.hpp"
#include "park/TrampolineController.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/scene/Transform.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
using namespace platform;

// Seconds per frame; fifty frames make the one second used in the scrolling check.
constexpr float Dt = 0.02f;

// The tests set the two fields, and the tutorial reads them through the virtual getters. The empty
// onCreated replaces the base class's setup, so none of it runs on this bare object.
struct FakeTrampoline : TrampolineController
{
    bool bought = false;
    float fill = 0;
    void onCreated() override {}
    bool IsActive() const override { return bought; }
    float GetPrecentInflate() const override { return fill; }
};

// The zone as the tutorial reads it: whether the player stands in it.
struct FakeUpgrade : UpgradeController
{
    // Both callbacks are emptied so that no upgrade logic runs; the tests write the inherited
    // isActivate field directly.
    void onCreated() override {}
    void onStarted() override {}
};

// Only the total is replaced; everything else is inherited from the real controller.
struct FakeAir : PlayerInflateController
{
    float total = 0;
    float GetTotalPrecent() const override { return total; }
};

class OnboardingTest : public ::testing::Test
{
protected:
    LogCapture log;
    std::map<std::string, std::string> files;
    Engine engine;
    // None of these pointers own anything: the scene holds the objects, and the constructor fills
    // the pointers in before a test body runs.
    FakeTrampoline* trampoline = nullptr;
    FakeAir* player = nullptr;
    FakeUpgrade* upgrade = nullptr;
    PlayerPrefsController* prefs = nullptr;
    OnboardingController* tutorial = nullptr;
    Transform* pump = nullptr;

    OnboardingTest()
    {
        engine.Assets().SetFileReader(AssetDatabase::MemoryReader(files));
        RegisterGuidanceTypes(engine.Assets().Types());
        // Two values here return in the layout test: the height 0.05, which the arrow must keep,
        // and the offset duration 2, which sets the length of a scroll cycle in seconds.
        files["templates/Arrow.json"] = R"({"id": "Arrow", "position": [0, 0.05, 0], "components": [
            {"type": "MeshRenderer", "mesh": "arrow", "material": {"mainTexture": "arrow"}},
            {"type": "OnboardingArrow", "durationAnimOffset": 2}]})";

        // The tutorial's template and references are assigned after AddComponent, so the batch
        // stays open until all of them are set.
        scene().BeginBatch();
        trampoline = &scene().CreateObject("Trampoline").AddComponent<FakeTrampoline>();
        trampoline->transform().SetPosition(Vec3(10, 0, 0));
        player = &scene().CreateObject("Player").AddComponent<FakeAir>();
        upgrade = &scene().CreateObject("Upgrade").AddComponent<FakeUpgrade>();
        upgrade->transform().SetPosition(Vec3(0, 0, 2));
        pump = &scene().CreateObject("Pump").transform();
        pump->SetPosition(Vec3(-5, 0, 5));
        GameObject& level = scene().CreateObject("Level");
        prefs = &level.AddComponent<PlayerPrefsController>();
        tutorial = &level.AddComponent<OnboardingController>();
        std::string error;
        tutorial->ArrowTemplate =
            TemplateOf<OnboardingArrow>(engine.Assets().LoadTemplate("templates/Arrow.json", error));
        EXPECT_TRUE(tutorial->ArrowTemplate) << error;
        tutorial->player = player;
        tutorial->pump = pump;
        tutorial->trampoline = trampoline;
        tutorial->upgrade = upgrade;
        scene().EndBatch(true);
        // Set after the batch has closed, so that nothing done on creation can overwrite the empty
        // balance.
        prefs->countCoin = 0;
    }

    Scene& scene() { return engine.GetScene(); }
    void Frames(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            engine.Frame(Dt);
    }
    std::vector<OnboardingArrow*> Arrows()
    {
        std::vector<OnboardingArrow*> out;
        for (OnboardingArrow* a : scene().FindObjectsOfType<OnboardingArrow>())
            out.push_back(a);
        return out;
    }
    // Gives null unless there is exactly one arrow. Comparing the result with a target therefore
    // also proves that the previous state's arrow is gone: with the old and the new one both
    // present, the comparison fails.
    Transform* PointsAt()
    {
        auto arrows = Arrows();
        return arrows.size() == 1 ? arrows[0]->endPosition.Get() : nullptr;
    }
};

TEST_F(OnboardingTest, TheArrowLeadsToTheTrampolineThePumpAndBackThenWaitsForCoins)
{
    Frames();
    EXPECT_TRUE(Arrows().empty()) << "no arrow before the start tap";
    tutorial->StartOnboarding();
    Frames();
    EXPECT_EQ(tutorial->stateOnboarding, StateOnboarding::State1);
    EXPECT_EQ(PointsAt(), &trampoline->transform());

    // From here on each condition is met just before a frame, and the state has to move on within
    // that single frame.
    trampoline->bought = true;
    Frames();
    EXPECT_EQ(tutorial->stateOnboarding, StateOnboarding::State2);
    EXPECT_EQ(PointsAt(), pump);

    player->total = 0.999f; // the comparison is exact
    Frames(3);
    EXPECT_EQ(tutorial->stateOnboarding, StateOnboarding::State2);
    player->total = 1;
    Frames();
    EXPECT_EQ(tutorial->stateOnboarding, StateOnboarding::State3);
    EXPECT_EQ(PointsAt(), &trampoline->transform());

    trampoline->fill = 1;
    Frames();
    EXPECT_EQ(tutorial->stateOnboarding, StateOnboarding::State4);
    EXPECT_TRUE(Arrows().empty());

    // One coin short of the price of State5: 14 must hold the tutorial in State4, and 15 lets it
    // go on.
    prefs->countCoin = 14;
    Frames(2);
    EXPECT_EQ(tutorial->stateOnboarding, StateOnboarding::State4);
    upgrade->isActivate = true; // standing in the zone before State5 counts for nothing
    Frames();
    // Cleared before the fifteenth coin arrives. Left set, it could end State5 before its arrow is
    // checked.
    upgrade->isActivate = false;
    prefs->countCoin = 15;
    Frames();
    EXPECT_EQ(tutorial->stateOnboarding, StateOnboarding::State5);
    EXPECT_EQ(PointsAt(), &upgrade->transform());

    upgrade->isActivate = true;
    Frames();
    EXPECT_EQ(tutorial->stateOnboarding, StateOnboarding::End);
    EXPECT_TRUE(Arrows().empty());
    // The whole run, arrows created and removed included, must not have logged an error.
    for (const LogEntry& e : log.Entries())
        EXPECT_NE(e.level, LogLevel::Error) << e.text;
}

TEST_F(OnboardingTest, ATrampolineFilledDuringState2ShowsItsArrowForOneFrame)
{
    tutorial->StartOnboarding();
    // Bought before the first frame after the tap, so State1 is already over when that frame ends.
    trampoline->bought = true;
    Frames();
    ASSERT_EQ(tutorial->stateOnboarding, StateOnboarding::State2);

    // The player's total is still 0, so only the trampoline's fill can move the tutorial on from
    // State2.
    trampoline->fill = 1; // a worker filled it
    Frames();
    EXPECT_EQ(tutorial->stateOnboarding, StateOnboarding::State3);
    EXPECT_EQ(PointsAt(), &trampoline->transform());
    // The fill has been 1 since before the previous frame, yet State4 comes only now: the tutorial
    // advances one state per frame, which is why the State3 arrow is visible for one frame.
    Frames();
    EXPECT_EQ(tutorial->stateOnboarding, StateOnboarding::State4);
    EXPECT_TRUE(Arrows().empty());
}

TEST_F(OnboardingTest, ATrampolineBoughtBeforeTheStartTapStopsNoArrow)
{
    // The states advance even without the start tap: State2 and its arrow at the pump appear
    // before StartOnboarding is called.
    trampoline->bought = true;
    Frames();
    EXPECT_EQ(tutorial->stateOnboarding, StateOnboarding::State2);
    EXPECT_EQ(PointsAt(), pump);
    // A park restored bought: the tap shows nothing at the trampoline there is nothing to buy at.
    tutorial->StartOnboarding();
    Frames();
    // Counted separately because PointsAt gives null both for no arrow and for several, so a
    // failure here tells which it was.
    EXPECT_EQ(Arrows().size(), 1u);
    EXPECT_EQ(PointsAt(), pump);
}

TEST_F(OnboardingTest, TheArrowSpansTwentyUnitsAtItsCreationHeightAndScrolls)
{
    // The two ends lie 20 apart along x at height 1. The arrow belongs at their midpoint, x = 10,
    // but keeps the template's height of 0.05 instead of rising to 1.
    player->transform().SetPosition(Vec3(0, 1, 0));
    trampoline->transform().SetPosition(Vec3(20, 1, 0));
    tutorial->StartOnboarding();
    Frames();
    auto arrows = Arrows();
    ASSERT_EQ(arrows.size(), 1u);
    OnboardingArrow& arrow = *arrows[0];
    Transform& t = arrow.transform();
    // A tenth of the distance: 20 units give a scale of 2.
    EXPECT_FLOAT_EQ(t.LocalScale().x, 2);
    EXPECT_NEAR(t.Position().x, 10, 1e-4f);
    EXPECT_NEAR(t.Position().y, 0.05f, 1e-5f);
    EXPECT_NEAR(t.Position().z, 0, 1e-4f);
    ASSERT_NE(arrow.material, nullptr);
    // The texture repeats once per unit of distance, so its pattern keeps its size however long
    // the arrow is.
    EXPECT_FLOAT_EQ(arrow.material->MainTextureScale().x, 20);
    EXPECT_FLOAT_EQ(arrow.material->MainTextureScale().y, 1);
    // The local -x axis points at the far end.
    const Vec3 minusX = t.Rotation() * Vec3(-1, 0, 0);
    EXPECT_NEAR(minusX.x, 1, 1e-3f);
    EXPECT_NEAR(minusX.z, 0, 1e-3f);

    // Half of a two-second cycle scrolls five texture widths.
    const float x0 = arrow.material->MainTextureOffset().x;
    Frames(50);
    // Fifty frames are one second, half the cycle, in which the offset falls by about 5. The limit
    // of 4.5 allows for a frame or so of difference in timing.
    EXPECT_LT(arrow.material->MainTextureOffset().x, x0 - 4.5f);

    // Once the next frame has run, the arrow is gone from the scene, so neither the reference nor
    // its transform may be used after that.
    arrow.Stop();
    Frames();
    EXPECT_TRUE(Arrows().empty());
}
} // namespace
