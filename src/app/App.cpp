#include "app/App.hpp"

#include "app/Report.hpp"
#include "app/WinCounter.hpp"
#include "common/Random.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "park/TrampolineController.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/store/PreferencesStore.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>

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
} // namespace

int RunApp(const AppOptions& o, const char* argv0, std::ostream& out, std::ostream& err)
{
    if (o.help)
    {
        out << UsageText();
        return 0;
    }
    if (!o.headless)
    {
        err << "trampoline-park: the game window is not built yet; run with --headless\n";
        return 1;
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

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    const float dt = 1.0f / static_cast<float>(o.fps);
    long limit = -1;
    if (o.frames)
        limit = *o.frames;
    else if (o.seconds)
        limit = static_cast<long>(std::ceil(*o.seconds * o.fps - 1e-9));
    else if (player && player->FramesLeft() > 0)
        limit = static_cast<long>(player->FramesLeft());

    WinCounter wins;
    wins.AfterFrame(engine);
    auto start = std::chrono::steady_clock::now();
    long frames = 0;
    while (!gStop && (limit < 0 || frames < limit))
    {
        const float frameDt = player ? player->BeforeFrame(engine, dt) : dt;
        engine.Frame(frameDt);
        if (recorder)
            recorder->AfterFrame(frameDt);
        wins.AfterFrame(engine);
        ++frames;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::string scene = engine.ActiveSceneName();
    int buildIndex = engine.ActiveSceneIndex();
    int trampolinesBought = 0, trampolinesTotal = 0;
    for (const TrampolineController* t : engine.GetScene().FindObjectsOfType<TrampolineController>())
    {
        ++trampolinesTotal;
        trampolinesBought += t->IsActive();
    }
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
        out << report.Str() << std::endl;
    }
    return 0;
}
