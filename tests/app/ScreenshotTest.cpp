// The real Level 1 drawn at 540 x 960, checked the way a viewer looks at a screenshot: the start
// screen, a moment of play, and the debug overlay. Skips, saying why, without a GL context.
//
// With no display SDL's offscreen driver draws into the renderer's own framebuffer. With one (CI
// runs these again under Xvfb) the frames go to a real window's framebuffer, as the game draws
// them, and are read back from there. TP_SCREENSHOT_DRIVER=x11 makes a run that fell back to
// another driver, or found no GL context, fail instead of passing on the wrong path or skipping. Set
// TP_RENDER_OUT to a directory to keep the frames there, named after the driver.
#include "FramePixels.hpp"

#include "app/App.hpp"
#include "flow/PanelStartGame.hpp"
#include "guidance/PointerArrow/PointerIcon.hpp"
#include "platform/backends/Backend.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/navigation/NavigationSystem.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/GLRenderer.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

using namespace platform;

namespace
{
using frame_pixels::Near;
using frame_pixels::Rgb;

// The grass (#8fd96b) and the park's cream checker (#fff1cc), lit: anything a viewer calls floor.
bool FloorLike(Rgb c)
{
    const bool grass = c.g > c.r + 25 && c.g > c.b + 40;
    const bool cream = c.r > 150 && c.g > 130 && c.b > 90 && c.r >= c.b + 15;
    return grass || cream;
}
// The player's light blue (#4fc3f7), in sun or shade.
bool PlayerBlue(Rgb c)
{
    return c.b > c.r + 60 && c.g > c.r + 30 && c.b >= c.g;
}

constexpr float Dt = 1.0f / 60;

class Level1Screenshot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame_pixels::OpenWindow(backend, windowed);
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string error;

        EngineOptions eo;
        eo.assetsDir = TP_SOURCE_ASSETS;
        engine = std::make_unique<Engine>(eo);
        InputScript script;
        ASSERT_TRUE(ReadInputScript(TP_SOURCE_ASSETS "/../tests/data/Level1Tutorial.json", script, error))
            << error;
        player = std::make_unique<InputScriptPlayer>(std::move(script));
        player->Start(*engine);
        RegisterGameTypes(*engine);
        ASSERT_TRUE(engine->LoadSceneNow("Level1"));

        RenderSettings rs;
        rs.gles = backend->IsGLES();
        renderer = std::make_unique<GLRenderer>(*engine, rs);
        ASSERT_TRUE(renderer->Init(error)) << error;
        if (windowed)
        {
            int w = 0, h = 0;
            backend->DrawableSize(w, h);
            ASSERT_EQ(w, 540);
            ASSERT_EQ(h, 960);
        }
        renderer->SetOffscreen(!windowed);
        renderer->SetDrawing(false); // only the frame looked at is drawn
        engine->AddSystem(renderer.get());
    }
    void TearDown() override
    {
        renderer.reset();
        if (engine)
            engine->Shutdown();
        engine.reset();
        backend.reset();
    }

    // Runs the level (with the tutorial's input when `scripted`) up to `seconds` of game time and
    // draws that last frame.
    void RunTo(double seconds, bool scripted)
    {
        while (engine->Time().time + Dt < seconds - 1e-9)
        {
            const float dt = scripted ? player->BeforeFrame(*engine, Dt) : Dt;
            engine->Frame(dt);
        }
        renderer->SetDrawing(true);
        engine->Frame(scripted ? player->BeforeFrame(*engine, Dt) : Dt);
        ASSERT_TRUE(renderer->ReadPixels(frame));
        ASSERT_EQ(frame.width, 540);
        ASSERT_EQ(frame.height, 960);
    }
    void Keep(const std::string& name)
    {
        if (const char* dir = std::getenv("TP_RENDER_OUT"))
        {
            std::string error;
            EXPECT_TRUE(
                WritePng(std::string(dir) + "/" + name + "-" + backend->DriverName() + ".png", frame, error))
                << error;
        }
    }
    Rgb At(int x, int y) const { return frame_pixels::At(frame, x, y); }
    template <class Pred>
    float Share(Rect r, Pred pred, int step = 2) const
    {
        return frame_pixels::Share(frame, r, pred, step);
    }
    Vec3 PlayerOnScreen()
    {
        GameObject* p = engine->GetScene().Find("Player");
        EXPECT_NE(p, nullptr);
        Camera* cam = Camera::Main(*engine);
        EXPECT_NE(cam, nullptr);
        if (!p || !cam)
            return {};
        // The middle of the body, not the feet.
        return cam->WorldToScreenPoint(p->transform().Position() + Vec3(0, 0.6f, 0));
    }
    // Pixels of the player's blue in a box around a screen point.
    float PlayerShareAround(Vec3 s, float half = 40) const
    {
        return Share(Rect(s.x - half, s.y - half, 2 * half, 2 * half), PlayerBlue, 1);
    }

    // Errors logged by this test: the log's totals are the process's, and CI runs every
    // screenshot test in one process.
    int NewErrors() const { return Log::Count(LogLevel::Error) - errorsBefore; }

    LogCapture log;
    const int errorsBefore = Log::Count(LogLevel::Error);
    std::unique_ptr<Backend> backend;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<InputScriptPlayer> player;
    std::unique_ptr<GLRenderer> renderer;
    ImageRgba frame;
    bool windowed = false;
};
} // namespace

TEST_F(Level1Screenshot, TheStartScreenShowsTheParkThePlayerAndTheStartPanel)
{
    RunTo(2.0, false);
    Keep("level1-start");

    // Not blank: many distinct colours, not one flat fill.
    int differing = 0;
    const Rgb corner = At(0, 0);
    for (int y = 0; y < frame.height; y += 8)
        for (int x = 0; x < frame.width; x += 8)
            differing += !Near(At(x, y), corner, 12);
    EXPECT_GT(differing, (frame.width / 8) * (frame.height / 8) / 3);

    // The floor fills the lower part of the screen: the grass at the bottom edge, the park
    // between the button and the middle.
    EXPECT_GT(Share(Rect(0, 0, 540, 80), FloorLike), 0.9f);
    EXPECT_GT(Share(Rect(0, 300, 540, 180), FloorLike), 0.6f);

    // The player stands where its world position projects, and nowhere near the corners.
    const Vec3 s = PlayerOnScreen();
    EXPECT_GT(s.z, 0);
    EXPECT_GT(PlayerShareAround(s), 0.25f) << "player at " << s.x << ", " << s.y;
    EXPECT_LT(PlayerShareAround({60, 60, 1}), 0.02f);

    auto* panel = engine->GetScene().FindObjectOfType<PanelStartGame>();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->textLevel.Get(), nullptr);
    ASSERT_NE(panel->ButtonTapToStart(), nullptr);
    EXPECT_EQ(panel->textLevel->GetText(), "Level 1");

    // "Level 1" in its dark navy (#1d3557): a fair share of its rect's middle band is text, and
    // none of it strays below the rect's middle (the pump's base, also navy, sits further out).
    auto navy = [](Rgb c) { return c.b > c.r + 30 && c.r < 70 && c.g < 90; };
    const Rect text = panel->textLevel->GetComponent<RectTransform>()->ScreenRect();
    const Rect band(text.x, text.y + text.height * 0.25f, text.width, text.height * 0.5f);
    EXPECT_GT(Share(band, navy, 1), 0.08f) << "text rect " << text.x << ", " << text.y;
    EXPECT_LT(Share(Rect(text.x + text.width * 0.3f, text.y - 200, text.width * 0.4f, 150), navy, 1), 0.01f);

    // The tap-to-start button: its pink (#ff5fa2) fills its rect, white letters in the middle.
    auto pink = [](Rgb c) { return c.r > 200 && c.g < 140 && c.b > 120 && c.b < 200; };
    auto white = [](Rgb c) { return c.r > 225 && c.g > 225 && c.b > 225; };
    const Rect button = panel->ButtonTapToStart()->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_GT(Share(button, pink), 0.5f) << "button rect " << button.x << ", " << button.y;
    EXPECT_GT(Share(Rect(button.x + button.width * 0.1f, button.y + button.height * 0.3f, button.width * 0.8f,
                         button.height * 0.4f),
                    white, 1),
              0.1f);
    EXPECT_LT(Share(Rect(button.x, button.y + button.height + 20, button.width, 60), pink), 0.05f);
    EXPECT_EQ(NewErrors(), 0);
}

TEST_F(Level1Screenshot, AMomentOfPlayAfterTheTapShowsThePlayerMoved)
{
    const Vec3 startWorld = engine->GetScene().Find("Player")->transform().Position();
    // The tutorial taps the start button at 0.5 s and walks up and to the right from 1 s to 2 s.
    RunTo(2.5, true);
    Keep("level1-play");

    const Vec3 nowWorld = engine->GetScene().Find("Player")->transform().Position();
    EXPECT_GT((nowWorld - startWorld).Length(), 1.0f);

    // The start panel has gone: no pink button left on screen.
    auto pink = [](Rgb c) { return c.r > 200 && c.g < 140 && c.b > 120 && c.b < 200; };
    EXPECT_LT(Share(Rect(0, 0, 540, 960), pink, 4), 0.01f);

    // The camera follows: the player is drawn where it now projects.
    const Vec3 s = PlayerOnScreen();
    EXPECT_GT(PlayerShareAround(s), 0.25f) << "player at " << s.x << ", " << s.y;
    EXPECT_GT(Share(Rect(0, 0, 540, 120), FloorLike), 0.8f);
    EXPECT_EQ(NewErrors(), 0);
}

TEST_F(Level1Screenshot, F1ShowsTheDebugOverlayWithCollidersTheNavigationMeshAndFigures)
{
    // F1 from a script, as a player would press it.
    InputScript script;
    std::string error;
    ASSERT_TRUE(ParseInputScript(R"({"events": [{"time": 0.2, "key": "F1"}]})", "f1", script, error))
        << error;
    *player = InputScriptPlayer(std::move(script));
    RunTo(0.5, true);
    Keep("level1-debug");
    EXPECT_TRUE(renderer->DebugOverlay());

    // The figures' plate, dark, top left, with white text on it.
    auto dark = [](Rgb c) { return c.r < 110 && c.g < 110 && c.b < 110; };
    auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    const Rect plate(12, 960 - 12 - 120, 300, 110);
    EXPECT_GT(Share(plate, dark, 1), 0.5f);
    EXPECT_GT(Share(plate, white, 1), 0.03f);

    // The navigation mesh's cyan and the colliders' green and yellow wires over the park.
    auto navEdge = [](Rgb c) { return c.b > 200 && c.g > 180 && c.r < 120; };
    auto solidWire = [](Rgb c) { return c.g > 200 && c.r < 120 && c.b < 140; };
    auto triggerWire = [](Rgb c) { return c.r > 200 && c.g > 190 && c.b < 80; };
    const Rect park(0, 0, 540, 960 - 150);
    EXPECT_GT(Share(park, navEdge, 1), 0.002f);
    EXPECT_GT(Share(park, solidWire, 1), 0.0005f);
    EXPECT_GT(Share(park, triggerWire, 1), 0.0002f);

    // Off again with a second F1: the plate goes.
    renderer->SetDebugOverlay(false);
    RunTo(0.6, true);
    EXPECT_LT(Share(plate, dark, 1), 0.2f);
}

TEST_F(Level1Screenshot, ThePausedOverlayDimsTheFrameAndSaysPaused)
{
    RunTo(2.0, false);
    const Rgb before = At(20, 40);
    renderer->SetPausedOverlay(true);
    renderer->DrawFrame();
    ASSERT_TRUE(renderer->ReadPixels(frame));
    Keep("level1-paused");
    const Rgb after = At(20, 40);
    EXPECT_LT(after.r + after.g + after.b, before.r + before.g + before.b - 60);
    // White letters across the middle, none near the top.
    auto white = [](Rgb c) { return c.r > 230 && c.g > 230 && c.b > 230; };
    EXPECT_GT(Share(Rect(60, 430, 420, 100), white, 1), 0.1f);
    EXPECT_LT(Share(Rect(0, 860, 540, 100), white, 1), 0.01f);
}

TEST(NavigationMeshTriangles, CoverTheWalkableFloorOfLevel1)
{
    EngineOptions eo;
    eo.assetsDir = TP_SOURCE_ASSETS;
    Engine engine(eo);
    RegisterGameTypes(engine);
    std::vector<Vec3> tris;
    engine.Navigation().MeshTriangles(tris);
    EXPECT_TRUE(tris.empty()); // no scene, no mesh
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    engine.Navigation().MeshTriangles(tris);
    ASSERT_FALSE(tris.empty());
    EXPECT_EQ(tris.size() % 3, 0u);
    // Every corner lies on the ground (its top is y = 0) inside the ground's 40 x 54 footprint,
    // and the triangles are not degenerate.
    float area = 0;
    for (size_t i = 0; i < tris.size(); i += 3)
    {
        for (size_t k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(tris[i + k].y, 0.0f, 0.3f);
            EXPECT_LE(std::abs(tris[i + k].x), 20.5f);
            EXPECT_LE(std::abs(tris[i + k].z - 6.0f), 27.5f);
        }
        const Vec3 a = tris[i + 1] - tris[i], b = tris[i + 2] - tris[i];
        area += 0.5f * std::abs(a.z * b.x - a.x * b.z);
    }
    // Most of the ground, less the obstacles cut out and the agents' margin at the edges.
    EXPECT_GT(area, 0.6f * 40 * 54);
    EXPECT_LT(area, 40.0f * 54);
    engine.Shutdown();
}

TEST_F(Level1Screenshot, AFrameRendersQuicklyAt540x960)
{
    RunTo(2.5, true);
    constexpr int N = 10;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < N; ++i)
    {
        renderer->DrawFrame();
        renderer->Finish();
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / N;
    RecordProperty("frameMs", std::to_string(ms));
    std::printf("Level1 frame at 540x960 (%s driver): %.2f ms on %s\n", backend->DriverName().c_str(), ms,
                renderer->Description().c_str());
    // Generous: sanitizer builds and a busy machine still pass; the benchmark holds the real figure.
    EXPECT_LT(ms, 250.0);
}

TEST_F(Level1Screenshot, AZoneOutOfViewHasItsPointerDrawnAtTheScreenEdge)
{
    // By 7 s the tutorial has bought the first trampoline, the second zone beyond the left edge.
    RunTo(7.0, true);
    Keep("level1-pointer");
    const PointerArrow::PointerIcon* shown = nullptr;
    for (const auto* icon : engine->GetScene().FindObjectsOfType<PointerArrow::PointerIcon>())
        if (icon->isShow && icon->transform().LocalScale().x > 0.99f)
            shown = icon;
    ASSERT_NE(shown, nullptr) << "no pointer on screen";
    const Vec3 tip = shown->transform().Position();
    const Vec3 inward = shown->transform().Rotation() * Vec3(0, -1, 0);
    // The pink chevron just inside the tip, the gold coin further in.
    auto pink = [](Rgb c) { return c.r > 200 && c.g < 110 && c.b > 90 && c.b < 170; };
    auto gold = [](Rgb c) { return c.r > 220 && c.g > 170 && c.b < 110; };
    const Vec3 arrow = tip + inward * 25, coin = tip + inward * 70;
    EXPECT_GT(Share(Rect(arrow.x - 20, arrow.y - 20, 40, 40), pink, 1), 0.1f) << tip.x << ", " << tip.y;
    EXPECT_GT(Share(Rect(coin.x - 15, coin.y - 15, 30, 30), gold, 1), 0.6f) << tip.x << ", " << tip.y;
    EXPECT_EQ(NewErrors(), 0);
}
