// The ways a run's frames are timed, each a small piece around AppRun::Frame:
//
//   RealTimeTiming    a window: polls its events, holds still while hidden (a browser tab),
//                     measures each frame on the clock (capped), presents and keeps to about 60
//                     frames a second without vsync; after a failed scene load it shows the
//                     failure until closed
//   FixedStepTiming   headless: every frame 1/fps seconds, so a run replays from its seed
//   ScreenshotTiming  the fixed step up to the screenshot's time; draws only that frame
//
// A main loop asks the timing for the next frame's length and runs it, in a loop on desktops
// and once per animation frame in a browser (App.cpp):
//
//   while (!run.Done(timing))
//       if (std::optional<float> dt = timing.Next(run))
//           run.Frame(*dt, timing);
#pragma once

#include <memory>
#include <optional>

class AppRun;

class FrameTiming
{
public:
    virtual ~FrameTiming() = default;
    // The next game frame's length in seconds, or nothing when no game frame runs this time
    // round: the window shows a failure (the timing drew the still frame and
    // counted it), or it was closed (the run is asked to stop).
    virtual std::optional<float> Next(AppRun& run) = 0;
    // Just before the engine runs a frame of `dt` seconds (after an input script set its length).
    virtual void BeforeEngineFrame(AppRun& /*run*/, float /*dt*/) {}
    // After the frame.
    virtual void AfterFrame(AppRun& /*run*/) {}
    // A scene load failed in this frame; returns whether the run stops now.
    virtual bool StopOnLoadFailure(AppRun& run) = 0;
    virtual bool Finished() const { return false; }
};

class FixedStepTiming : public FrameTiming
{
public:
    std::optional<float> Next(AppRun& run) override;
    // Headless, nobody would see the failure.
    bool StopOnLoadFailure(AppRun& /*run*/) override { return true; }
};

class ScreenshotTiming : public FixedStepTiming
{
public:
    void BeforeEngineFrame(AppRun& run, float dt) override;
    // The failure is what the screenshot shows.
    bool StopOnLoadFailure(AppRun& run) override;
    bool Finished() const override { return shot_; }

private:
    bool shot_ = false;
};

class RealTimeTiming : public FrameTiming
{
public:
    explicit RealTimeTiming(AppRun& run);

    std::optional<float> Next(AppRun& run) override;
    void AfterFrame(AppRun& run) override;
    // The window stays open on the failure until it is closed.
    bool StopOnLoadFailure(AppRun& /*run*/) override { return false; }

private:
    bool hidden_ = false;
    double last_ = 0;
};

// The timing the command line asks for: a screenshot, a window or headless.
std::unique_ptr<FrameTiming> MakeFrameTiming(AppRun& run);
