// One run of the game, in three parts, so that any main loop can drive it: a desktop loop that
// calls Frame until Done, or a browser that calls it once per animation frame.
//
//   Open    the window (unless headless), the engine with the game's types, the input script
//           and the recorder, the start-up check of every scene, the first scene, the renderer
//   Frame   one game frame: the script's and the bot's input, the engine's frame, the recording,
//           the win count, and what a failed scene load means for the run
//   Finish  the screenshot, the recording and the report; the process's exit code
//
// How long each frame is, and what happens around it (polling the window, pausing, pacing,
// stopping at a screenshot), is the FrameTiming's (FrameTiming.hpp).
#pragma once

#include "app/CommandLine.hpp"
#include "app/RunTotals.hpp"
#include "app/WinCounter.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace platform
{
class Backend;
class Engine;
class GLRenderer;
class InputRecorder;
class InputScriptPlayer;
} // namespace platform
class AutoplayBot;
class FrameTiming;

class AppRun
{
public:
    explicit AppRun(const AppOptions& options);
    ~AppRun();
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    // Everything the run needs, in the order that reports a problem soonest. Returns the exit
    // code when the run cannot start (1 runtime failure, 2 bad data, 3 no display).
    std::optional<int> Open(const char* argv0, std::ostream& err);
    // Runs one game frame of `dt` seconds (an input script may replace it with its own).
    void Frame(float dt, FrameTiming& timing);
    // A turn of the loop that runs no game frame (a window draws a failed load's panel): it
    // still counts towards --frames.
    void CountIdleFrame() { ++frames_; }
    // The frame limit is reached, a signal or the window asked to stop, or the timing is done.
    bool Done(const FrameTiming& timing) const;
    void RequestStop() { stopRequested_ = true; }
    // The screenshot, the recording and the report; returns the process's exit code.
    int Finish(std::ostream& out, std::ostream& err);

    const AppOptions& Options() const { return options_; }
    platform::Engine& Engine() { return *engine_; }
    platform::Backend* Backend() { return backend_.get(); }
    platform::GLRenderer* Renderer() { return renderer_.get(); }
    // The message of a scene load that failed in play, or empty.
    const std::string& LoadFailure() const { return loadFailure_; }
    // The CPU time of a game frame in milliseconds, drawing included, present and pacing not;
    // smoothed over the last frames.
    double FrameMs() const { return frameMs_; }
    // The fixed frame time of headless runs and screenshots.
    float FixedFrameSeconds() const { return 1.0f / static_cast<float>(options_.fps); }

private:
    AppOptions options_;
    std::unique_ptr<platform::Backend> backend_;
    std::unique_ptr<platform::InputScriptPlayer> player_;
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<platform::InputRecorder> recorder_;
    std::unique_ptr<platform::GLRenderer> renderer_;
    std::unique_ptr<AutoplayBot> bot_;
    WinCounter wins_;
    RunTotals totals_;
    long limit_ = -1; // frames, or -1 for no limit
    long frames_ = 0;
    double frameMs_ = 0;
    bool stopRequested_ = false;
    std::chrono::steady_clock::time_point start_;
    // A scene load asked for in play that failed (a file changed on disk since the start-up
    // check, a level index past the build's scenes): the game cannot go on, and the window says
    // why instead of playing on whatever scene was left standing.
    std::string loadFailure_;
};
