#include "app/FrameTiming.hpp"

#include "app/AppRun.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/backends/Backend.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/GLRenderer.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
// A long stall (a dragged window, a debugger) is not played back as one huge step.
constexpr double MaxFrameSeconds = 0.1;
constexpr double PacedFrameSeconds = 1.0 / 60.0;
} // namespace

std::optional<float> FixedStepTiming::Next(AppRun& run)
{
    return run.FixedFrameSeconds();
}

void ScreenshotTiming::BeforeEngineFrame(AppRun& run, float dt)
{
    // Paused time counts: a script that pauses still reaches its screenshot.
    if (run.Engine().Time().unscaledTime + dt >= run.Options().screenshotAt - 1e-9)
    {
        run.Renderer()->SetDrawing(true);
        shot_ = true;
    }
}

bool ScreenshotTiming::StopOnLoadFailure(AppRun& run)
{
    run.Renderer()->SetDrawing(true);
    run.Renderer()->DrawFrame();
    return true;
}

RealTimeTiming::RealTimeTiming(AppRun& run) : last_(run.Backend()->Now()) {}

std::optional<float> RealTimeTiming::Next(AppRun& run)
{
    platform::Backend& backend = *run.Backend();
    platform::GLRenderer& renderer = *run.Renderer();
    platform::Engine& engine = run.Engine();
    backend.PollEvents(engine.Input());
    if (backend.QuitRequested())
    {
        run.RequestStop();
        return std::nullopt;
    }
    // A hidden page runs no frame, draws nothing and is not heard; like a pause, what the player
    // has is written first, since a hidden tab or a locked phone may be ended without another
    // frame.
    if (backend.Hidden())
    {
        if (!hidden_)
        {
            engine.FlushStores();
            engine.Audio().SetSuspended(true);
        }
        hidden_ = true;
        last_ = backend.Now();
        return std::nullopt;
    }
    if (hidden_)
    {
        engine.Audio().SetSuspended(false);
        hidden_ = false;
    }
    if (!run.LoadFailure().empty())
    {
        // The scene stands still under the failure's panel.
        renderer.DrawFrame();
        backend.Present();
        if (!backend.HasVSync())
            std::this_thread::sleep_for(std::chrono::duration<double>(PacedFrameSeconds));
        last_ = backend.Now();
        run.CountIdleFrame();
        return std::nullopt;
    }
    const double now = backend.Now();
    const float dt = static_cast<float>(std::min(now - last_, MaxFrameSeconds));
    last_ = now;
    return dt;
}

void RealTimeTiming::AfterFrame(AppRun& run)
{
    platform::Backend& backend = *run.Backend();
    backend.Present();
    // Without vsync nothing holds the loop back: keep to about 60 frames a second.
    if (!backend.HasVSync())
    {
        const double wait = last_ + PacedFrameSeconds - backend.Now();
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
}

std::unique_ptr<FrameTiming> MakeFrameTiming(AppRun& run)
{
    if (!run.Options().screenshot.empty())
        return std::make_unique<ScreenshotTiming>();
    // A window plays in real time; headless runs and screenshots at the fixed frame time.
    if (run.Backend())
        return std::make_unique<RealTimeTiming>(run);
    return std::make_unique<FixedStepTiming>();
}
