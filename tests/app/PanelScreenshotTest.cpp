// The end of a level as a viewer sees it, on the real Level 1 at 540 x 960: the win panel with
// its confetti after every trampoline is bought, the lose panel, and the coin counter in play.
// Drawn into a window when there is a display (CI runs these again under Xvfb), else offscreen;
// skipped, saying why, without a GL context. TP_RENDER_OUT=DIR keeps the frames.
#include "../integration/LevelFixture.hpp"
#include "FramePixels.hpp"

#include "flow/PanelLose.hpp"
#include "platform/backends/Backend.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/GLRenderer.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"

#include <cstdlib>
#include <memory>
#include <set>
#include <tuple>

namespace level_test
{
namespace
{
using frame_pixels::Rgb;

class PanelScreenshot : public LevelTest
{
protected:
    void SetUp() override
    {
        frame_pixels::OpenWindow(backend, windowed);
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string error;
        RenderSettings rs;
        rs.gles = backend->IsGLES();
        renderer = std::make_unique<GLRenderer>(engine, rs);
        ASSERT_TRUE(renderer->Init(error)) << error;
        renderer->SetOffscreen(!windowed);
        renderer->SetDrawing(false);
        engine.AddSystem(renderer.get());
    }
    void TearDown() override
    {
        renderer.reset();
        backend.reset();
    }

    void Draw(const std::string& name)
    {
        renderer->DrawFrame();
        ASSERT_TRUE(renderer->ReadPixels(frame));
        ASSERT_EQ(frame.width, 540);
        ASSERT_EQ(frame.height, 960);
        if (const char* dir = std::getenv("TP_RENDER_OUT"))
        {
            std::string error;
            EXPECT_TRUE(
                WritePng(std::string(dir) + "/" + name + "-" + backend->DriverName() + ".png", frame, error))
                << error;
        }
    }
    Rect ScreenRectOf(const std::string& name)
    {
        return Named(name).gameObject().GetComponent<RectTransform>()->ScreenRect();
    }
    template <class Pred>
    float Share(Rect r, Pred pred, int step = 2) const
    {
        return frame_pixels::Share(frame, r, pred, step);
    }

    std::unique_ptr<Backend> backend;
    std::unique_ptr<GLRenderer> renderer;
    ImageRgba frame;
    bool windowed = false;
};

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
} // namespace
} // namespace level_test
