// The end of a level as a viewer sees it, on the real Level 1 at 540 x 960: the win panel with
// its confetti after every trampoline is bought, the lose panel, and the coin counter in play
// (LevelScreenshot.hpp: where they are drawn, and how to keep the frames).
#include "LevelScreenshot.hpp"

#include "flow/PanelLose.hpp"
#include "guidance/OnboardingController.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/backends/Backend.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/GLRenderer.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace level_test
{
namespace
{
using frame_pixels::Rgb;

using PanelScreenshot = LevelScreenshot;

bool White(Rgb c)
{
    return c.r > 225 && c.g > 225 && c.b > 225;
}
// A confetti colour that Level 1 itself never shows, as a flake shows it facing the camera or
// turned away, a little faded over the floor.
bool ConfettiOrange(Rgb c)
{
    return c.r > 170 && c.g > 85 && c.g < 165 && c.b < 110 && c.r > c.b + 100;
}

TEST_F(PanelScreenshot, AWinShowsItsPanelUnderConfettiOfManyColoursAcrossTheScreen)
{
    engine.Preferences().SetInt("CountCoin", 1000);
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frames(30);
    Draw("level1-before-win");
    const Rect screen(0, 0, 540, 960);
    // Purple is the upgrade pad's colour too, so only orange tells confetti from the park.
    const float orangeBefore = Share(screen, ConfettiOrange, 1);
    EXPECT_LT(orangeBefore, 0.003f);

    BuyEveryTrampoline();
    ASSERT_TRUE(RunUntil([&] { return Game().IsWon(); }, 1));
    // The moment the cannons and the burst have spread out and the panel has faded in.
    RunUntil([] { return false; }, 1.2);
    Draw("level1-win");

    // Many flakes, in every colour of the palette, over most of the screen: of a 3 x 4 grid of
    // cells, hardly one without confetti.
    std::set<std::tuple<float, float, float>> tints;
    int live = 0;
    bool cells[4][3] = {};
    Camera* camera = Camera::Main(engine);
    ASSERT_NE(camera, nullptr);
    for (const char* name :
         {"ConfettiBurst", "ConfettiExplosion", "ConfettiCannonLeft", "ConfettiCannonRight"})
    {
        const auto* system = Named(name).gameObject().GetComponent<ParticleSystem>();
        ASSERT_NE(system, nullptr) << name;
        EXPECT_EQ(system->look, ParticleLook::Flake) << name;
        for (const Particle& p : system->Particles())
        {
            ++live;
            tints.insert({p.tint.r, p.tint.g, p.tint.b});
            const Vec3 s = camera->WorldToScreenPoint(p.position);
            if (s.z > 0 && s.x >= 0 && s.x < 540 && s.y >= 0 && s.y < 960)
                cells[int(s.y / 240)][int(s.x / 180)] = true;
        }
    }
    EXPECT_GT(live, 250);
    EXPECT_GE(tints.size(), 6u);
    int covered = 0;
    for (const auto& row : cells)
        for (bool c : row)
            covered += c;
    EXPECT_GE(covered, 11);
    // And they are drawn: a colour the park never had now dots the frame.
    EXPECT_GT(Share(screen, ConfettiOrange, 1), orangeBefore + 0.01f);

    // The panel still reads through it: the yellow title in its rect, the green button with its
    // white word.
    auto yellow = [](Rgb c) { return c.r > 220 && c.g > 200 && c.b < 140; };
    auto green = [](Rgb c) { return c.g > 170 && c.r < 110 && c.b > 70 && c.b < 150; };
    const Rect title = ScreenRectOf("TextLevelWin");
    EXPECT_GT(
        Share(Rect(title.x, title.y + title.height * 0.2f, title.width, title.height * 0.6f), yellow, 1),
        0.12f);
    const Rect button = ScreenRectOf("ButtonContinue");
    EXPECT_GT(Share(button, green), 0.5f);
    EXPECT_GT(Share(Rect(button.x + button.width * 0.15f, button.y + button.height * 0.3f,
                         button.width * 0.7f, button.height * 0.4f),
                    White, 1),
              0.12f);
    EXPECT_EQ(Problems(), "");
}

TEST_F(PanelScreenshot, TheWinTitleStandsOutFromWhatIsDrawnBehindIt)
{
    engine.Preferences().SetInt("CountCoin", 1000);
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frames(30);
    BuyEveryTrampoline();
    ASSERT_TRUE(RunUntil([&] { return Game().IsWon(); }, 1));
    RunUntil([] { return false; }, 1.2);
    Draw("level1-win-title");
    const ImageRgba withTitle = frame;
    // The same moment without the title's glyphs: what lies behind each of them.
    Text* title = Named("TextLevelWin").gameObject().GetComponent<Text>();
    ASSERT_NE(title, nullptr);
    const Color colour = title->color;
    title->color.a = 0;
    Draw("level1-win-no-title");
    title->color = colour;

    // The glyphs' cores (the pixels the title changes most, leaving out their soft edges), each
    // against the pixel behind it. The title crosses the trampoline and confetti too, which it
    // stands out from anyway: it must read over the lightest floor as well, so a low tail of the
    // ratios, not their median, is what counts.
    const Rect r = ScreenRectOf("TextLevelWin");
    auto diff = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
    int most = 0;
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
        for (int x = int(r.x); x < int(r.x + r.width); ++x)
            most = std::max(most, diff(frame_pixels::At(withTitle, x, y), frame_pixels::At(frame, x, y)));
    ASSERT_GT(most, 0) << "the title draws nothing";
    std::vector<float> ratios;
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
        for (int x = int(r.x); x < int(r.x + r.width); ++x)
        {
            const Rgb glyph = frame_pixels::At(withTitle, x, y), behind = frame_pixels::At(frame, x, y);
            if (diff(glyph, behind) * 10 >= most * 8)
                ratios.push_back(frame_pixels::Contrast(glyph, behind));
        }
    ASSERT_GT(ratios.size(), 500u);
    const auto tail = ratios.begin() + ratios.size() / 10;
    std::nth_element(ratios.begin(), tail, ratios.end());
    EXPECT_GE(*tail, 3.0f);
}

TEST_F(PanelScreenshot, TheFirstFrameOfEachTutorialStepShowsTheArrowOnlyWhereItPoints)
{
    engine.Preferences().SetInt("CountCoin", 1000);
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frames(30);
    auto* onboarding = scene().FindObjectOfType<OnboardingController>();
    ASSERT_NE(onboarding, nullptr);
    auto orange = [](Rgb c) { return c.r > 200 && c.g > 110 && c.g < 190 && c.b < 90; };
    const Rect screen(0, 0, 540, 960);
    // The arrow to the first trampoline comes with the tap; the one to the pump when it is bought.
    engine.Input().Push(InputEvent::Click("ButtonTapToStart"));
    ASSERT_TRUE(RunUntil([&] { return onboarding->currentArrow.Get() != nullptr; }, 1));
    Draw("tutorial-step1-first");
    const float first = Share(screen, orange, 1);
    Frame();
    Draw("tutorial-step1-next");
    EXPECT_LE(first, Share(screen, orange, 1) * 1.25f + 0.002f);

    ASSERT_TRUE(SteerTo(ZoneSpot(1), 0.3f, 20));
    ASSERT_TRUE(RunUntil([&] { return onboarding->stateOnboarding == StateOnboarding::State2; }, 10));
    Draw("tutorial-step2-first");
    const float second = Share(screen, orange, 1);
    Frame();
    Draw("tutorial-step2-next");
    EXPECT_LE(second, Share(screen, orange, 1) * 1.25f + 0.002f);
    EXPECT_GT(Share(screen, orange, 1), 0.0005f) << "the arrow is drawn at all";
}

TEST_F(PanelScreenshot, TheLosePanelDimsTheParkUnderItsTextAndButton)
{
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frames(30);
    Draw("level1-before-lose");
    const Rgb before = frame_pixels::At(frame, 20, 40);
    UI().ShowPanel(UIController::Panels::Lose);
    RunUntil([] { return false; }, 1.0);
    Draw("level1-lose");

    const Rgb after = frame_pixels::At(frame, 20, 40);
    EXPECT_LT(after.g, before.g - 20) << "the backdrop tints the park";
    const Rect text = ScreenRectOf("TextLose");
    EXPECT_GT(Share(Rect(text.x, text.y + text.height * 0.25f, text.width, text.height * 0.5f), White, 1),
              0.1f);
    // Nothing else white in a band over and under the title.
    EXPECT_LT(Share(Rect(text.x, text.y + text.height, text.width, 60), White, 1), 0.01f);
    auto orange = [](Rgb c) { return c.r > 220 && c.g > 110 && c.g < 160 && c.b < 90; };
    const Rect button = ScreenRectOf("ButtonRestart");
    EXPECT_GT(Share(button, orange), 0.5f);
    EXPECT_GT(Share(Rect(button.x + button.width * 0.15f, button.y + button.height * 0.3f,
                         button.width * 0.7f, button.height * 0.4f),
                    White, 1),
              0.12f);
}

TEST_F(PanelScreenshot, AFailedLoadHidesTheParkBehindAPanelThatSaysWhy)
{
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frames(30);
    Draw("level1-before-failed-load");
    const Rgb before = frame_pixels::At(frame, 20, 40);
    // Level2 broken on disk after the start: the load asked for in play is refused.
    std::map<std::string, std::string> files = {
        {"scenes/Level2.json",
         R"({"objects": [{"name": "Gate", "components": [{"type": "BoxCollider", "size": "big"}]}]})"}};
    engine.Assets().SetFileReader(
        AssetDatabase::MemoryReader(files, AssetDatabase::DiskReader(TP_SOURCE_ASSETS)));
    ASSERT_TRUE(engine.LoadScene("Level2"));
    Frame();
    ASSERT_NE(engine.LoadFailure(), "");
    renderer->SetErrorOverlay(engine.LoadFailure());
    Draw("level1-failed-load");

    const Rgb after = frame_pixels::At(frame, 20, 40);
    EXPECT_LT(after.r + after.g + after.b, (before.r + before.g + before.b) / 3)
        << "the park is all but hidden";
    // The panel across the middle, the title in salmon and the message in white on it; nothing
    // white far above or below it.
    auto panel = [](Rgb c) { return frame_pixels::Near(c, {41, 31, 41}, 6); };
    auto salmon = [](Rgb c) { return c.r > 220 && c.g > 120 && c.g < 190 && c.b > 90 && c.b < 160; };
    EXPECT_GT(Share(Rect(40, 400, 460, 160), panel, 1), 0.6f);
    EXPECT_GT(Share(Rect(40, 380, 460, 200), White, 1), 0.02f);
    EXPECT_GT(Share(Rect(40, 380, 460, 200), salmon, 1), 0.005f);
    EXPECT_LT(Share(Rect(0, 0, 540, 250), White, 1), 0.001f);
    EXPECT_LT(Share(Rect(0, 710, 540, 250), White, 1), 0.001f);
}

TEST_F(PanelScreenshot, TheCoinCounterShowsTheBalanceTopCentre)
{
    engine.Preferences().SetInt("CountCoin", 345);
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frames(30);
    engine.Input().Push(InputEvent::Click("ButtonTapToStart"));
    RunUntil([] { return false; }, 1.0);
    Draw("level1-coins");

    const Rect bar = ScreenRectOf("CoinBar");
    EXPECT_NEAR(bar.x + bar.width / 2, 270, 2);
    EXPECT_GT(bar.y, 960 * 0.85f) << "at the top";
    EXPECT_EQ(Named("TextCoins").gameObject().GetComponent<Text>()->GetText(), "345");
    auto coin = [](Rgb c) { return c.r > 220 && c.g > 170 && c.b < 100; };
    EXPECT_GT(Share(ScreenRectOf("CoinIcon"), coin, 1), 0.55f);
    const Rect digits = ScreenRectOf("TextCoins");
    EXPECT_GT(Share(digits, White, 1), 0.08f);
    // The bar darkens what lies under it, so the white digits stand out from the cream floor.
    auto dim = [](Rgb c) { return c.r + c.g + c.b < 560; };
    EXPECT_GT(Share(Rect(digits.x, bar.y + 4, digits.width, 10), dim, 1), 0.9f);
}
TEST_F(PanelScreenshot, ThePausePanelDimsTheStillParkUnderItsTitleAndResumeButton)
{
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frames(30);
    engine.Input().Push(InputEvent::Click("ButtonTapToStart"));
    RunUntil([] { return false; }, 1.0);
    Draw("level1-before-pause");
    const Rgb before = frame_pixels::At(frame, 20, 40);
    // The HUD's pause button: two white bars on a dark disc, top left.
    const Rect pause = ScreenRectOf("ButtonPause");
    EXPECT_LT(pause.x, 60);
    EXPECT_GT(pause.y + pause.height, 960 - 60);
    EXPECT_GT(Share(ScreenRectOf("PauseBarLeft"), White, 1), 0.6f);

    engine.Input().Push(InputEvent::Click("ButtonPause"));
    Frames(30); // half a second, of which the game sees none
    Draw("level1-pause-panel");
    const Rgb after = frame_pixels::At(frame, 20, 40);
    EXPECT_LT(after.r + after.g + after.b, before.r + before.g + before.b - 60)
        << "the backdrop dims the park";
    const Rect title = ScreenRectOf("TextPaused");
    EXPECT_GT(
        Share(Rect(title.x, title.y + title.height * 0.25f, title.width, title.height * 0.5f), White, 1),
        0.1f);
    auto green = [](Rgb c) { return c.g > 170 && c.r < 110 && c.b > 70 && c.b < 150; };
    const Rect button = ScreenRectOf("ButtonResume");
    EXPECT_GT(Share(button, green), 0.5f);
    EXPECT_EQ(Problems(), "");
}
} // namespace
} // namespace level_test
