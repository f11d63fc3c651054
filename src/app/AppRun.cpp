/*
 * Takes one run of the game from its options to an exit code. Open builds the parts in order of
 * dependence and returns a code at the first step that fails. Frame passes its duration through
 * the input script, the bot and the timing before the engine plays it. Signals, the frame limit,
 * stop requests and the timing meet in Done, which the caller's loop asks before each turn. Finish
 * needs an Open that succeeded, and reads the picture and the scene before it takes them down.
 */
#include "app/AppRun.hpp"

#include "app/App.hpp"
#include "app/Autoplay.hpp"
#include "app/FrameTiming.hpp"
#include "app/Report.hpp"
#include "common/Random.hpp"
#include "economy/ParkStats.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "park/TrampolineController.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/backends/Backend.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/GLRenderer.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/store/PreferencesStore.hpp"

#include <atomic>
#include <cmath>
#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// Shared by every run in the process and not cleared again: once a signal has set it, Done stays
// true.
std::atomic<bool> gStop{false};

void OnSignal(int)
{
    // Only the flag is set, as little else is allowed in a signal handler. The loop then ends
    // through Done, so an interrupted run still reaches Finish and writes its recording and
    // report.
    gStop = true;
}

// The assets folder: beside the executable, up to three levels above it (a build tree inside
// the checkout), else the source tree the executable was built from.
std::string FindAssets(const char* argv0)
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Where /proc/self/exe cannot be read, argv[0] is resolved against the current folder instead.
    // With neither, the path stays empty and the search below is skipped.
    if (ec && argv0)
        exe = fs::absolute(argv0, ec);
    fs::path dir = exe.parent_path();
    // For /src/build/bin/game this tries /src/build/bin, /src/build, /src and /. Asking for
    // build.json keeps an unrelated folder called assets from matching.
    for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path())
        if (fs::is_regular_file(dir / "assets" / "build.json", ec))
            return (dir / "assets").string();
#ifdef TP_SOURCE_ASSETS
    return TP_SOURCE_ASSETS;
#else
    return "assets";
#endif
}
} // namespace

AppRun::AppRun(const AppOptions& options) : options_(options) {}

// Defined here because the header only forward-declares the classes its unique_ptr members hold,
// and deleting them needs the full types.
AppRun::~AppRun() = default;

std::optional<int> AppRun::Open(const char* argv0, std::ostream& err)
{
    const AppOptions& o = options_;
    // The display comes first: without one there is nothing to play on, and saying so should
    // not wait for the data files to be checked.
    const bool screenshot = !o.screenshot.empty();
    if (!o.headless)
    {
        backend_ = platform::MakePlatformBackend();
        std::string error;
        if (!backend_->Init(error))
        {
            err << "trampoline-park: " << error << "\n";
            return 1;
        }
        if (!backend_->HasDisplay() && !screenshot)
        {
            err << "trampoline-park: no display found (SDL picked its \"" << backend_->DriverName()
                << "\" video driver); run with --headless to play without a window, or --screenshot FILE "
                   "--at "
                   "SECONDS to draw a frame\n";
            return 3;
        }
    }

    platform::EngineOptions eo;
    eo.assetsDir = o.assetsDir.empty() ? FindAssets(argv0) : o.assetsDir;
    eo.dataDir = o.dataDir.empty() ? platform::PreferencesStore::DefaultDataDir() : o.dataDir;

    if (!o.inputScript.empty())
    {
        platform::InputScript script;
        std::string error;
        if (!platform::ReadInputScript(o.inputScript, script, error))
        {
            err << "trampoline-park: " << error << "\n";
            return 2;
        }
        player_ = std::make_unique<platform::InputScriptPlayer>(std::move(script));
    }
    // A seed given on the command line wins over the script's, and the script's wins over the
    // default in o.seed.
    const uint64_t seed =
        player_ && player_->Script().seed && !o.seedGiven ? *player_->Script().seed : o.seed;
    // Seeded before the engine and its scenes exist, so random numbers drawn while they load also
    // follow from the seed.
    Random::Global().Seed(seed);

    engine_ = std::make_unique<platform::Engine>(eo);
    platform::Engine& engine = *engine_;
    if (player_)
        player_->Start(engine);
    RegisterGameTypes(engine);
    if (!o.recordPath.empty())
    {
        recorder_ = std::make_unique<platform::InputRecorder>(engine);
        // The seed in effect, wherever it came from, so that the recording replays with the same
        // random numbers.
        recorder_->SetSeed(seed);
    }

    // Every scene of the build, with its templates and assets, before any window opens: a bad
    // level file otherwise shows only when play reaches it, behind a boot scene that has nothing
    // to show.
    for (int i = 0; i < engine.Assets().SceneCount(); ++i)
    {
        std::string error;
        if (!engine.CheckScene(i, error))
        {
            platform::Log::Error(error);
            platform::Log::Flush();
            return 2;
        }
    }
    // A window plays the sound through the sound card when there is one; a headless run mixes
    // into a file when asked, and otherwise into nothing.
    platform::AudioSystem& audio = engine.Audio();
    if (!o.audioOut.empty())
    {
        std::string error;
        auto wav = platform::WavAudioDevice::Open(o.audioOut, platform::AudioSystem::SampleRate, error);
        if (!wav)
        {
            err << "trampoline-park: " << error << "\n";
            return 1;
        }
        audio.SetDevice(std::move(wav));
    }
    else if (backend_ && !screenshot)
    {
        std::string error;
        // A missing sound card is only logged and the game plays on, unlike a WAV file that cannot
        // be opened, which ends the run.
        if (auto device = platform::OpenOpenALDevice(platform::AudioSystem::SampleRate, error))
            audio.SetDevice(std::move(device));
        else
            platform::Log::Info("Playing without sound: " + error);
        // The sink keeps a raw pointer. backend_ is declared before engine_ and so destroyed after
        // it, which keeps the pointer valid as long as the engine lives.
        platform::Backend* b = backend_.get();
        audio.SetHapticsSink([b](const platform::Rumble& r) { b->Rumble(r.low, r.high, r.milliseconds); });
    }

    const bool loaded = o.scene.empty() ? engine.LoadSceneNow(0) : engine.LoadSceneNow(o.scene);
    if (!loaded)
    {
        platform::Log::Flush();
        return 2;
    }

    if (backend_)
    {
        platform::WindowSettings window;
        window.visible = !screenshot;
        window.samples = screenshot ? 0 : 4; // a screenshot draws into its own multisampled target
        std::string error;
        if (!backend_->OpenWindow(window, error))
        {
            err << "trampoline-park: " << error << "\n";
            return 1;
        }
        platform::RenderSettings rs;
        rs.gles = backend_->IsGLES();
        renderer_ = std::make_unique<platform::GLRenderer>(engine, rs);
        if (!renderer_->Init(error))
        {
            err << "trampoline-park: the renderer could not start: " << error << "\n";
            return 1;
        }
        renderer_->SetOffscreen(screenshot);
        // A screenshot only draws the frame it keeps.
        renderer_->SetDrawing(!screenshot);
        // Added only after Init has succeeded, so the engine is not handed a renderer that failed
        // to start.
        engine.AddSystem(renderer_.get());
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // A frame count goes before seconds, and seconds before the script's length; with none of them
    // limit_ stays -1. Part frames round up: 1.5 s at 25 fps is 37.5 and gives 38. The 1e-9
    // absorbs rounding error: 1.1 s at 50 fps can come out as 55.00000000000001 and still gives
    // 55, not 56.
    if (o.frames)
        limit_ = *o.frames;
    else if (o.seconds)
        limit_ = static_cast<long>(std::ceil(*o.seconds * o.fps - 1e-9));
    else if (player_ && player_->FramesLeft() > 0 && !screenshot)
        limit_ = static_cast<long>(player_->FramesLeft());

    if (o.autoplay)
        bot_ = std::make_unique<AutoplayBot>();
    wins_.AfterFrame(engine);
    // Taken last, so the reported wall time leaves out the start-up.
    start_ = std::chrono::steady_clock::now();
    return std::nullopt;
}

bool AppRun::Done(const FrameTiming& timing) const
{
    // A limit of 0 is a real limit and ends the run before its first frame; only a negative one
    // means none.
    return gStop || stopRequested_ || (limit_ >= 0 && frames_ >= limit_) || timing.Finished();
}

void AppRun::Frame(float dt, FrameTiming& timing)
{
    const auto frameStart = std::chrono::steady_clock::now();
    platform::Engine& engine = *engine_;
    // The script goes first because it may replace dt; the bot, the timing and the engine then all
    // work with the replaced value.
    if (player_)
        dt = player_->BeforeFrame(engine, dt);
    if (bot_)
        bot_->BeforeFrame(engine, dt);
    timing.BeforeEngineFrame(*this, dt);
    engine.Frame(dt);
    if (recorder_)
        recorder_->AfterFrame();
    wins_.AfterFrame(engine);
    ++frames_;
    if (!engine.LoadFailure().empty())
    {
        // Copied into the run, since the exit code in Finish depends on it after the engine has
        // shut down.
        loadFailure_ = engine.LoadFailure();
        if (renderer_)
            renderer_->SetErrorOverlay(loadFailure_);
        // When the timing asks to stop, this frame is already counted, but its duration is not
        // averaged in and AfterFrame is not called.
        if (timing.StopOnLoadFailure(*this))
        {
            RequestStop();
            return;
        }
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart).count();
    // The first frame sets the average outright instead of letting it climb from 0. After that a
    // new frame weighs a tenth: 10 ms followed by 20 ms gives 11 ms.
    frameMs_ = frameMs_ ? frameMs_ * 0.9 + ms * 0.1 : ms;
    timing.AfterFrame(*this);
}

int AppRun::Finish(std::ostream& out, std::ostream& err)
{
    const AppOptions& o = options_;
    platform::Engine& engine = *engine_;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();

    if (!o.screenshot.empty())
    {
        platform::ImageRgba image;
        std::string error;
        // The pixels have to be read while the renderer still exists. If that read fails, WritePng
        // is not called and error stays empty, so the message goes without a reason.
        if (!renderer_->ReadPixels(image) || !platform::WritePng(o.screenshot, image, error))
        {
            err << "trampoline-park: the screenshot failed" << (error.empty() ? "" : ": " + error) << "\n";
            return 1;
        }
    }
    // The engine was given a raw pointer, so the renderer leaves its systems before it is
    // destroyed.
    engine.RemoveSystem(renderer_.get());
    renderer_.reset();

    // The scene's name, index and trampolines are read before Shutdown. A trampoline counts as
    // bought when it is active.
    const std::string scene = engine.ActiveSceneName();
    const int buildIndex = engine.ActiveSceneIndex();
    int trampolinesBought = 0, trampolinesTotal = 0;
    for (const TrampolineController* t : engine.GetScene().FindObjectsOfType<TrampolineController>())
    {
        ++trampolinesTotal;
        trampolinesBought += t->IsActive();
    }
    totals_.End(engine);
    // Shutdown does not end the engine object: the report below still asks it for the clock, the
    // preferences and the park's statistics.
    engine.Shutdown();
    // Closes the WAV file (its header's sizes are written then) before anything reads it.
    engine.Audio().SetDevice(nullptr);
    platform::Log::Flush();
    if (recorder_)
    {
        std::string error;
        if (!platform::WriteInputScript(o.recordPath, recorder_->Script(), error))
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
            .Add("frames", static_cast<long long>(frames_))
            .Add("simSeconds", engine.Time().time)
            .Add("wallSeconds", wall)
            .Add("errors", platform::Log::Count(platform::LogLevel::Error))
            // The progress as stored once the level's store has written it at shutdown.
            .Add("level", engine.Preferences().GetInt("Level", 0))
            .Add("coins", engine.Preferences().GetInt("CountCoin", PlayerPrefsController::DefaultCountCoin))
            .Add("trampolinesBought", trampolinesBought)
            .Add("trampolinesTotal", trampolinesTotal)
            .Add("levelsWon", wins_.Won())
            .Add("parkRestored", engine.Service<ParkStats>().parkRestored)
            .Add("started", engine.Service<ParkStats>().started);
        totals_.AddTo(report);
        // endl flushes, so the line is passed on before the process goes on to exit.
        out << report.Str() << std::endl;
    }
    // A load that failed in play gives 2 even when the window stayed open to show the message.
    return loadFailure_.empty() ? 0 : 2;
}
