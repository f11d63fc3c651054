// The park's own state as a viewer reads it from the game's camera, on the real Level 1 at
// 540 x 960: a trampoline that needs air against a full one, and the gauge rising while the
// player empties its air into it.
#include "LevelScreenshot.hpp"

#include "economy/UpgradeController.hpp"
#include "park/TrampolineLook.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/RectTransform.hpp"

#include <algorithm>
#include <vector>

namespace level_test
{
namespace
{
using frame_pixels::Rgb;

// The full bed's pink (#ff4f9a), lit or in the shade of a visitor.
bool FullPink(Rgb c)
{
    return c.r > 170 && c.g < 0.55f * c.r && c.b > 0.4f * c.r && c.b < 0.8f * c.r;
}
// The gauge's navy back (#1d3557) and its cyan bar (#3ee0ff).
bool GaugeNavy(Rgb c)
{
    return frame_pixels::Near(c, {29, 53, 87}, 24);
}
bool GaugeCyan(Rgb c)
{
    return c.b > 200 && c.g > 180 && c.r < 120;
}

class ParkScreenshot : public LevelScreenshot
{
protected:
    Vec3 OnScreen(Vec3 world) { return Camera::Main(engine)->WorldToScreenPoint(world); }
    // The share of the bed's inner disc (clear of its padded ring) that `pred` holds, sampled at
    // world points so the disc's perspective does not matter.
    template <class Pred>
    float BedShare(int index, Pred pred)
    {
        const Vec3 centre = Trampoline(index).transform().Position();
        int hits = 0, all = 0;
        for (float x = -1.0f; x <= 1.0f; x += 0.1f)
            for (float z = -1.0f; z <= 1.0f; z += 0.1f)
                if (x * x + z * z <= 1.0f)
                {
                    const Vec3 s = OnScreen(centre + Vec3(x, 0.1f, z));
                    hits += pred(frame_pixels::At(frame, int(s.x), int(s.y)));
                    ++all;
                }
        return float(hits) / float(all);
    }
    // The gauge's rectangle on screen (it is a world-space canvas: its corners projected).
    Rect GaugeRect(int index)
    {
        const Transform* g = Named("TrampolineZone" + std::to_string(index)).Find("AirGaugeLabel/AirGauge");
        const RectTransform* rt = g ? g->gameObject().GetComponent<RectTransform>() : nullptr;
        EXPECT_NE(rt, nullptr) << "no gauge";
        if (!rt)
            return Rect();
        Vec2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
        for (const Vec3& corner : rt->WorldCorners())
        {
            const Vec3 s = OnScreen(corner);
            lo = Vec2(std::min(lo.x, s.x), std::min(lo.y, s.y));
            hi = Vec2(std::max(hi.x, s.x), std::max(hi.y, s.y));
        }
        return Rect::MinMax(lo, hi);
    }
    TrampolineLook& Look(int index) { return *Trampoline(index).GetComponent<TrampolineLook>(); }
};

TEST_F(ParkScreenshot, ATrampolineThatNeedsAirLooksUnlikeAFullOneAndItsGaugeRisesAsItFills)
{
    engine.Preferences().SetInt("CountCoin", 100);
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frames(30);
    engine.Input().Push(InputEvent::Click("ButtonTapToStart"));
    ASSERT_TRUE(RunUntil([&] { return Player().IsActive(); }, 1));
    const Vec3 spot = ZoneSpot(1);
    ASSERT_TRUE(SteerTo(spot, 0.3f, 20));
    ASSERT_TRUE(RunUntil([&] { return Trampoline(1).IsActive(); }, Zone(1).duration + 2));
    RunUntil([] { return false; }, 0.5);
    Draw("trampoline-needs-air");
    const float flatPink = BedShare(1, FullPink);
    const Rect gauge = GaugeRect(1);
    ASSERT_GT(gauge.width, 40) << "the gauge is too small to read";
    const float flatNavy = Share(gauge, GaugeNavy, 1);
    EXPECT_LT(Share(gauge, GaugeCyan, 1), 0.01f) << "an empty gauge";

    // To the pump, back onto the bed, and watch the gauge while the air goes in.
    ASSERT_TRUE(SteerTo(Named("Pump").Find("PumpZone")->Position(), 0.3f, 20));
    ASSERT_TRUE(RunUntil([&] { return PlayerAir().GetTotalPrecent() == 1.0f; }, 10));
    ASSERT_TRUE(SteerTo(Trampoline(1).transform().Position(), 0.5f, 20));
    std::vector<float> shown;
    float cyanAtThird = -1, cyanAtTwoThirds = -1;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            const float fill = Look(1).ShownFill();
            shown.push_back(fill);
            if (cyanAtThird < 0 && fill >= 1.0f / 3)
            {
                Draw("trampoline-filling-third");
                cyanAtThird = Share(GaugeRect(1), GaugeCyan, 1);
            }
            if (cyanAtTwoThirds < 0 && fill >= 2.0f / 3)
            {
                Draw("trampoline-filling-two-thirds");
                cyanAtTwoThirds = Share(GaugeRect(1), GaugeCyan, 1);
            }
            return TrampolineAir(1).GetPrecent() == 1.0f;
        },
        10));
    ASSERT_GE(cyanAtTwoThirds, 0) << "the fill was never shown past two thirds";
    EXPECT_GT(cyanAtThird, 0.05f);
    EXPECT_GT(cyanAtTwoThirds, cyanAtThird + 0.08f) << "the bar grows with the air";
    // It rises smoothly: many steps, none backwards.
    EXPECT_GT(std::count_if(shown.begin(), shown.end(), [](float f) { return f > 0.05f && f < 0.95f; }), 10);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));

    // Back to the same spot, so the camera frames it as before, the trampoline full.
    ASSERT_TRUE(SteerTo(spot, 0.3f, 20));
    RunUntil([] { return false; }, 0.6);
    ASSERT_EQ(TrampolineAir(1).GetPrecent(), 1.0f);
    Draw("trampoline-full");
    const float fullPink = BedShare(1, FullPink);
    EXPECT_LT(flatPink, 0.15f) << "a trampoline that needs air is not the full pink";
    EXPECT_GT(fullPink, 0.6f) << "a full one is";
    EXPECT_GT(flatNavy, 0.4f) << "the gauge over one that needs air";
    EXPECT_LT(Share(gauge, GaugeNavy, 1), 0.05f) << "and none over a full one";

    // Full, it bounces on its own: the slack shape goes down and comes back up again.
    const SkinnedMeshRenderer& bed = *Look(1).skinnedMeshRenderer;
    float low = 100, high = 0;
    RunUntil(
        [&]
        {
            const float sag = bed.GetBlendShapeWeight(Look(1).indexBlendShapeSag);
            low = std::min(low, sag);
            high = std::max(high, sag);
            return false;
        },
        1.0 / Look(1).bounceRate);
    EXPECT_LT(low, 0.1f * Look(1).bounceDepth);
    EXPECT_GT(high, 0.9f * Look(1).bounceDepth);
}

TEST_F(ParkScreenshot, UpgradeCardsOutOfReachAreGreyAndAHeldButtonIsPushedIn)
{
    engine.Preferences().SetInt("CountCoin", 35); // speed (30) and capacity (35), not a worker (40)
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frames(30);
    engine.Input().Push(InputEvent::Click("ButtonTapToStart"));
    ASSERT_TRUE(RunUntil([&] { return Player().IsActive(); }, 1));
    UpgradeController& upgrade = *scene().FindObjectOfType<UpgradeController>();
    ASSERT_TRUE(SteerTo(upgrade.transform().Position(), 0.3f, 30, [&] { return upgrade.IsActivate(); }));
    RunUntil([] { return false; }, 1.0); // the panel's show animation
    Draw("upgrade-panel");

    auto green = [](Rgb c) { return c.g > 150 && c.g > c.r + 60 && c.g > c.b + 40; };
    auto grey = [](Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 20 && c.g > 150; };
    // The button's face, right of its coin and price.
    auto face = [&](const std::string& name)
    {
        const Rect r = ScreenRectOf(name);
        return Rect(r.x + r.width * 0.9f, r.y + r.height * 0.2f, r.width * 0.08f, r.height * 0.6f);
    };
    EXPECT_GT(Share(face("ButtonWorkerSpeed"), green, 1), 0.9f);
    EXPECT_GT(Share(face("ButtonTrampolineCapacity"), green, 1), 0.9f);
    EXPECT_GT(Share(face("ButtonWorkers"), grey, 1), 0.9f) << "a worker is out of reach";

    // Held: the same button, darker.
    const Rect speed = ScreenRectOf("ButtonWorkerSpeed");
    const Vec2 at(speed.x + speed.width / 2, speed.y + speed.height / 2);
    const Rgb before = frame_pixels::At(frame, int(speed.x + speed.width * 0.94f), int(at.y));
    engine.Input().Push(InputEvent::PointerDown(at, 0));
    Frame();
    Draw("upgrade-button-held");
    const Rgb held = frame_pixels::At(frame, int(speed.x + speed.width * 0.94f), int(at.y));
    EXPECT_LT(held.g, before.g - 20) << "pushed in";
    engine.Input().Push(InputEvent::PointerUp(at, 0));
    Frames(6);
    Draw("upgrade-bought");
    EXPECT_EQ(upgrade.Levels().workerSpeed, 1);
    EXPECT_GT(Share(face("ButtonTrampolineCapacity"), grey, 1), 0.9f) << "5 coins left cover nothing";
    // The burst over the player clears itself away.
    EXPECT_NE(scene().Find("UpgradePop"), nullptr);
    RunUntil([] { return false; }, 2.0);
    EXPECT_EQ(scene().Find("UpgradePop"), nullptr);
}
} // namespace
} // namespace level_test
