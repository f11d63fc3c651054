// A frame of the real Level 1 in play, at 540 x 960, the way the game draws it: into a window's
// framebuffer when there is a display (run it under Xvfb on a machine without one), else into
// the renderer's offscreen framebuffer. The level is played with the tutorial's input up to the
// middle of the tutorial (trampolines bought, the player pumping and walking, visitors arriving),
// then every iteration is one more frame of that run.
//
//   xvfb-run -a -s '-screen 0 640x1024x24' build/test/tp_bench --benchmark_filter=Level1
//
// Two figures, each as a mean and a 95th percentile over the iterations:
//   Level1Frame/render  the render pass alone (DrawFrame, then glFinish so the software
//                       rasteriser's work is inside the figure)
//   Level1Frame/whole   what the game's loop does per frame: the engine's frame with its render
//                       pass, glFinish, and presenting the window
// The label names the video driver and the GL renderer; allocsPerFrame counts heap allocations.
// StressParkDrawnFrame/render and /whole are the same for the whole stress park, two seconds in,
// with no input: the camera on the player at the park's front edge.
//
// Level1Park100 is the same run in a copy of the level grown to 100 trampolines
// (tests/integration/TrampolinePark.hpp): what the size of a park costs to draw.
//
// TP_RENDER_OUT=DIR keeps the last measured frame as DIR/level1-bench.png (park100-bench.png,
// stresspark-bench.png).
#include "../tests/integration/TrampolinePark.hpp"
#include "AllocationCounter.hpp"
#include "FrameTimes.hpp"

#include "app/App.hpp"
#include "platform/backends/Backend.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/GLRenderer.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace platform;

namespace
{
constexpr float Dt = 1.0f / 60;
// What is played before the timed frames: the scene, the input script replayed (none: no input)
// and for how long.
struct Run
{
    const char* scene;
    const char* script;
    double seconds;
    const char* png;
    int trampolines = 0; // Level 1 grown to this many trampolines, every other one bought
};
// Far enough into the tutorial that trampolines stand bought and visitors queue.
constexpr Run Level1{"Level1", TP_SOURCE_ASSETS "/../tests/data/Level1Tutorial.json", 20.0,
                     "level1-bench.png"};
constexpr Run Park100{"Level1", TP_SOURCE_ASSETS "/../tests/data/Level1Tutorial.json", 20.0,
                      "park100-bench.png", 100};
// The whole stress park two seconds in: every visitor walking or jumping.
constexpr Run StressPark{"StressPark", nullptr, 2.0, "stresspark-bench.png"};

void BM_SceneFrame(benchmark::State& state, const Run& run, bool whole)
{
    auto backend = MakeSdlBackend();
    std::string error;
    WindowSettings window;
    window.resizable = false;
    window.vsync = false;
    window.samples = 0;
    if (!backend->Init(error))
    {
        state.SkipWithError(("no video driver: " + error).c_str());
        return;
    }
    const bool windowed = backend->HasDisplay();
    window.visible = windowed;
    if (!backend->OpenWindow(window, error))
    {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }

    LogCapture quiet; // the workers of a full park say "fail" every tick
    EngineOptions eo;
    eo.assetsDir = TP_SOURCE_ASSETS;
    Engine engine(eo);
    InputScript script;
    if (run.script && !ReadInputScript(run.script, script, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    InputScriptPlayer player(std::move(script));
    player.Start(engine);
    RegisterGameTypes(engine);
    trampoline_park::GrownLevel1 park(run.trampolines);
    if (run.trampolines > 0 && !park.Install(engine, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    if (!engine.LoadSceneNow(run.scene))
    {
        state.SkipWithError((std::string(run.scene) + " did not load").c_str());
        return;
    }
    if (run.trampolines > 0)
        park.BuyEveryOther(engine);
    if (windowed)
        backend->PollEvents(engine.Input()); // the window's size becomes the screen's
    RenderSettings rs;
    rs.gles = backend->IsGLES();
    auto owned = std::make_unique<GLRenderer>(engine, rs);
    GLRenderer& renderer = *owned;
    if (!renderer.Init(error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    renderer.SetOffscreen(!windowed);
    renderer.SetDrawing(false);
    engine.AddSystem(&renderer);
    while (engine.Time().time < run.seconds)
        engine.Frame(player.BeforeFrame(engine, Dt));
    renderer.SetDrawing(whole);
    // A few frames drawn before timing: the meshes and textures of what is on screen are built
    // on first sight.
    for (int i = 0; i < 10; ++i)
    {
        engine.Frame(player.BeforeFrame(engine, Dt));
        renderer.DrawFrame();
        renderer.Finish();
    }

    std::vector<double> ms;
    ms.reserve(size_t(state.max_iterations));
    const uint64_t allocsBefore = bench::Allocations();
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        if (whole)
        {
            engine.Frame(player.BeforeFrame(engine, Dt));
            renderer.Finish();
            if (windowed)
                backend->Present();
        }
        else
        {
            renderer.DrawFrame();
            renderer.Finish();
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000.0);
    }
    const uint64_t allocs = bench::Allocations() - allocsBefore;
    if (const char* dir = std::getenv("TP_RENDER_OUT"))
    {
        ImageRgba image;
        if (renderer.ReadPixels(image))
            WritePng(std::string(dir) + "/" + run.png, image, error);
    }

    if (bench::ReportFrameTimes(state, ms) == 0)
        return;
    state.counters["allocsPerFrame"] = double(allocs) / double(ms.size());
    state.counters["meshes"] = double(renderer.Stats().meshes);
    state.counters["drawCalls"] = double(renderer.Stats().drawCalls);
    state.SetLabel(backend->DriverName() + " driver, " + renderer.Description());
    owned.reset();
    engine.Shutdown();
}
void BM_Level1Frame(benchmark::State& state, bool whole)
{
    BM_SceneFrame(state, Level1, whole);
}
void BM_StressParkDrawnFrame(benchmark::State& state, bool whole)
{
    BM_SceneFrame(state, StressPark, whole);
}
// 300 frames: five seconds of play.
BENCHMARK_CAPTURE(BM_Level1Frame, render, false)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Level1Frame, whole, true)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
void BM_Level1Park100(benchmark::State& state, bool whole)
{
    BM_SceneFrame(state, Park100, whole);
}
BENCHMARK_CAPTURE(BM_Level1Park100, render, false)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Level1Park100, whole, true)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StressParkDrawnFrame, render, false)
    ->Iterations(120)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StressParkDrawnFrame, whole, true)
    ->Iterations(120)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
} // namespace
