#include "app/App.hpp"

#include "app/Autoplay.hpp"
#include "app/Report.hpp"
#include "app/RunTotals.hpp"
#include "app/WinCounter.hpp"
#include "common/Random.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "park/TrampolineController.hpp"
#include "platform/backends/Backend.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/GLRenderer.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/store/PreferencesStore.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

namespace fs = std::filesystem;

namespace
{
std::atomic<bool> gStop{false};

void OnSignal(int)
{
    gStop = true;
}

// The assets folder: beside the executable, up to three levels above it (a build tree inside
// the checkout), else the source tree the executable was built from.
std::string FindAssets(const char* argv0)
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0)
        exe = fs::absolute(argv0, ec);
    fs::path dir = exe.parent_path();
    for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path())
        if (fs::is_regular_file(dir / "assets" / "build.json", ec))
            return (dir / "assets").string();
#ifdef TP_SOURCE_ASSETS
    return TP_SOURCE_ASSETS;
#else
    return "assets";
#endif
}

// A long stall (a dragged window, a debugger) is not played back as one huge step.
constexpr double MaxFrameSeconds = 0.1;
constexpr double PacedFrameSeconds = 1.0 / 60.0;
} // namespace

int RunApp(const AppOptions& o, const char* argv0, std::ostream& out, std::ostream& err)
{
    if (o.help)
    {
        out << UsageText();
        return 0;
    }
    // The window comes first: without a display there is nothing to play on, and saying so
    // should not wait for the scene to load.
    std::unique_ptr<platform::Backend> backend;
    const bool screenshot = !o.screenshot.empty();
    if (!o.headless)
    {
        backend = platform::MakeSdlBackend();
        std::string error;
        if (!backend->Init(error))
        {
            err << "trampoline-park: " << error << "\n";
            return 1;
        }
        if (!backend->HasDisplay() && !screenshot)
        {
            err << "trampoline-park: no display found (SDL picked its \"" << backend->DriverName()
                << "\" video driver); run with --headless to play without a window, or --screenshot FILE "
                   "--at "
                   "SECONDS to draw a frame\n";
            return 3;
        }
        platform::WindowSettings window;
        window.visible = !screenshot;
        window.samples = screenshot ? 0 : 4; // a screenshot draws into its own multisampled target
        if (!backend->OpenWindow(window, error))
        {
            err << "trampoline-park: " << error << "\n";
            return 1;
        }
    }

    platform::EngineOptions eo;
    eo.assetsDir = o.assetsDir.empty() ? FindAssets(argv0) : o.assetsDir;
    eo.dataDir = o.dataDir.empty() ? platform::PreferencesStore::DefaultDataDir() : o.dataDir;

    std::optional<platform::InputScriptPlayer> player;
    if (!o.inputScript.empty())
    {
        platform::InputScript script;
        std::string error;
        if (!platform::ReadInputScript(o.inputScript, script, error))
        {
            err << "trampoline-park: " << error << "\n";
            return 2;
        }
        player.emplace(std::move(script));
    }
    const uint64_t seed = player && player->Script().seed && !o.seedGiven ? *player->Script().seed : o.seed;
    Random::Global().Seed(seed);

    RunTotals totals;
    totals.Begin();
    platform::Engine engine(eo);
    if (player)
        player->Start(engine);
    RegisterGameTypes(engine);
    std::unique_ptr<platform::InputRecorder> recorder;
    if (!o.recordPath.empty())
    {
        recorder = std::make_unique<platform::InputRecorder>(engine);
        recorder->SetSeed(seed);
    }

    bool loaded = o.scene.empty() ? engine.LoadSceneNow(0) : engine.LoadSceneNow(o.scene);
    if (!loaded)
    {
        platform::Log::Flush();
        return 2;
    }

    std::unique_ptr<platform::GLRenderer> renderer;
    if (backend)
    {
        platform::RenderSettings rs;
        rs.gles = backend->IsGLES();
        renderer = std::make_unique<platform::GLRenderer>(engine, rs);
        std::string error;
        if (!renderer->Init(error))
        {
            err << "trampoline-park: the renderer could not start: " << error << "\n";
            return 1;
        }
        renderer->SetOffscreen(screenshot);
        // A screenshot only draws the frame it keeps.
        renderer->SetDrawing(!screenshot);
        engine.AddSystem(renderer.get());
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    const float dt = 1.0f / static_cast<float>(o.fps);
    long limit = -1;
    if (o.frames)
        limit = *o.frames;
    else if (o.seconds)
        limit = static_cast<long>(std::ceil(*o.seconds * o.fps - 1e-9));
    else if (player && player->FramesLeft() > 0 && !screenshot)
        limit = static_cast<long>(player->FramesLeft());
    // A window plays in real time; headless runs and screenshots at the fixed frame time.
    const bool realTime = backend && !screenshot;

    // Escape pauses a window's game. The key is seen as it arrives, since no frame runs to read
    // it while paused; headless runs and screenshots never pause.
    bool paused = false;
    EventToken pauseToken;
    if (realTime)
        pauseToken = engine.Input().SubscribePushed(
            [&paused](const platform::InputEvent& e)
            {
                if (e.type == platform::InputEventType::KeyDown && e.key == platform::Key::Escape)
                    paused = !paused;
            });

    std::optional<AutoplayBot> bot;
    if (o.autoplay)
        bot.emplace();

    WinCounter wins;
    wins.AfterFrame(engine);
    auto start = std::chrono::steady_clock::now();
    long frames = 0;
    double last = backend ? backend->Now() : 0;
    bool shot = false;
    while (!gStop && (limit < 0 || frames < limit) && !shot)
    {
        float frameDt = dt;
        if (realTime)
        {
            backend->PollEvents(engine.Input());
            if (backend->QuitRequested())
                break;
            // After the whole poll: what came with the pause key is called off with the rest,
            // and the resume's key itself never reaches the game.
            engine.Input().SetPaused(paused);
            if (paused)
            {
                // The scene stands still under the overlay; the clock restarts on resume, so the
                // pause is not played back as one long frame.
                renderer->SetPausedOverlay(true);
                renderer->DrawFrame();
                backend->Present();
                if (!backend->HasVSync())
                    std::this_thread::sleep_for(std::chrono::duration<double>(PacedFrameSeconds));
                last = backend->Now();
                ++frames;
                continue;
            }
            renderer->SetPausedOverlay(false);
            const double now = backend->Now();
            frameDt = static_cast<float>(std::min(now - last, MaxFrameSeconds));
            last = now;
        }
        if (player)
            frameDt = player->BeforeFrame(engine, frameDt);
        if (bot)
            bot->BeforeFrame(engine, frameDt);
        if (screenshot && engine.Time().time + frameDt >= o.screenshotAt - 1e-9)
        {
            renderer->SetDrawing(true);
            shot = true;
        }
        engine.Frame(frameDt);
        if (recorder)
            recorder->AfterFrame(frameDt);
        wins.AfterFrame(engine);
        if (realTime)
        {
            backend->Present();
            // Without vsync nothing holds the loop back: keep to about 60 frames a second.
            if (!backend->HasVSync())
            {
                const double wait = last + PacedFrameSeconds - backend->Now();
                if (wait > 0)
                    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            }
        }
        ++frames;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (realTime)
        engine.Input().UnsubscribePushed(pauseToken);

    if (screenshot)
    {
        platform::ImageRgba image;
        std::string error;
        if (!renderer->ReadPixels(image) || !platform::WritePng(o.screenshot, image, error))
        {
            err << "trampoline-park: the screenshot failed" << (error.empty() ? "" : ": " + error) << "\n";
            return 1;
        }
    }
    renderer.reset();

    std::string scene = engine.ActiveSceneName();
    int buildIndex = engine.ActiveSceneIndex();
    int trampolinesBought = 0, trampolinesTotal = 0;
    for (const TrampolineController* t : engine.GetScene().FindObjectsOfType<TrampolineController>())
    {
        ++trampolinesTotal;
        trampolinesBought += t->IsActive();
    }
    totals.End(engine);
    engine.Shutdown();
    platform::Log::Flush();
    if (recorder)
    {
        std::string error;
        if (!platform::WriteInputScript(o.recordPath, recorder->Script(), error))
        {
            err << "trampoline-park: " << error << "\n";
            return 1;
        }
    }

    if (o.reportJson)
    {
        JsonLine report;
        report.Add("scene", scene)
            .Add("buildIndex", buildIndex)
            .Add("frames", static_cast<long long>(frames))
            .Add("simSeconds", engine.Time().time)
            .Add("wallSeconds", wall)
            .Add("errors", platform::Log::Count(platform::LogLevel::Error))
            // The progress as stored once the level's store has written it at shutdown.
            .Add("level", engine.Preferences().GetInt("Level", 0))
            .Add("coins", engine.Preferences().GetInt("CountCoin", PlayerPrefsController::DefaultCountCoin))
            .Add("trampolinesBought", trampolinesBought)
            .Add("trampolinesTotal", trampolinesTotal)
            .Add("levelsWon", wins.Won());
        totals.AddTo(report);
        out << report.Str() << std::endl;
    }
    return 0;
}
