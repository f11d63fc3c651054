// Input scripts: a timed list of input events, replayed into a run (`--input-script FILE`) or
// recorded from one (`--record FILE`).
//
// The file is one JSON object; every key is optional:
//
//   {
//     "seed": 7,                       the run's random seed (a replay uses it unless --seed is given)
//     "screen": [540, 960],            the screen size in pixels at the start (whole pixels, 1 to
//                                      16384 a side, as for the "screen" event)
//     "frames": [0.0166667, 0.02],     each frame's duration in seconds, in order: a replay runs
//                                      these frames (then goes on with its fixed 1/fps)
//     "events": [EVENT, ...]
//   }
//
//   EVENT = {"time": SECONDS, ACTION} with exactly one action:
//     "stick": [x, y]                  the gamepad's left stick from this time on (each -1..1);
//                                      the on-screen joystick reads it like a real pad
//     "click": "Canvas/Panel/Button"   clicks the button on that object: a name (the first active
//                                      object with it) or a path of names from one
//     "key": "Space"                   a tap: down at this time, up one frame later
//     "keyDown": "W" | "keyUp": "W"    a key held from one time to another (names: A-Z,
//                                      Digit0-Digit9, UpArrow, DownArrow, LeftArrow, RightArrow,
//                                      Space, Escape, Enter, F1-F12)
//     "pointerDown" | "pointerMove" | "pointerUp" | "pointerCancel": [x, y]
//                                      a pointer in screen pixels from the bottom-left corner
//                                      (a cancel releases it and clicks nothing); "touch": ID
//                                      (default 0, the mouse) may go with these
//     "buttonDown" | "buttonUp": "South"   a gamepad button (South, East, West, North,
//                                      LeftShoulder, RightShoulder, Back, Start, DPadUp, DPadDown,
//                                      DPadLeft, DPadRight)
//     "screen": [width, height]        the window's new size
//
// Time is the run's frame time in seconds, paused frames included (FrameTime::unscaledTime). An event is fed
// just before the first frame that starts at or after its time (the frame after the one in which it was
// recorded), so it takes effect in that frame's input pass; events of the same time keep the file's order. A
// recording writes the times and frame durations exactly (the shortest text that reads back to the same
// number), so a replay with the same seed repeats the run frame for frame.
//
// A malformed script is a bad data file: ReadInputScript names the file, the event and what was
// expected, and the app exits with code 2.
#pragma once

#include "common/Event.hpp"
#include "platform/input/InputEvent.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
class Engine;

struct ScriptEvent
{
    double time = 0;
    // A tap: `input` is its KeyDown and the KeyUp follows a frame later.
    bool tap = false;
    InputEvent input;

    bool operator==(const ScriptEvent&) const = default;
};

struct InputScript
{
    std::optional<uint64_t> seed;
    std::optional<Vec2> screen;
    std::vector<float> frames;
    std::vector<ScriptEvent> events;

    bool operator==(const InputScript&) const = default;
};

// The largest script ReadInputScript reads. A recording of the bot's play grows by 1.5 MB every
// ten minutes (each frame's duration and each move of the stick), a finger dragging in every
// frame adds about as much again: this holds some hours of play.
constexpr size_t MaxInputScriptBytes = size_t(64) << 20;

// `source` names the script in messages (its path).
bool ParseInputScript(std::string_view text, std::string_view source, InputScript& out, std::string& error);
bool ReadInputScript(const std::string& path, InputScript& out, std::string& error);
std::string FormatInputScript(const InputScript& script);
bool WriteInputScript(const std::string& path, const InputScript& script, std::string& error);

// Feeds a script into an engine's input, one frame at a time.
class InputScriptPlayer
{
public:
    explicit InputScriptPlayer(InputScript script);

    // Call once before the scene loads: sets the script's screen size.
    void Start(Engine& engine) const;

    // Call before each Frame: pushes the events that are due and returns the duration to run
    // the frame with (the script's, or `fixedDt` once its frame list is used up).
    float BeforeFrame(Engine& engine, float fixedDt);
    // Frames of the script still to run.
    size_t FramesLeft() const { return script_.frames.size() - nextFrame_; }
    bool EventsDone() const { return nextEvent_ == script_.events.size() && pendingUps_.empty(); }
    const InputScript& Script() const { return script_; }

private:
    InputScript script_;
    size_t nextEvent_ = 0;
    size_t nextFrame_ = 0;
    std::vector<Key> pendingUps_;
};

// Writes down every event pushed into an engine's input, with the time it was pushed, and the
// duration of each frame.
class InputRecorder
{
public:
    explicit InputRecorder(Engine& engine);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    void SetSeed(uint64_t seed) { script_.seed = seed; }
    // Call after each Frame: writes down the duration the engine ran it with, which is what a
    // replay must run (the engine runs a frame of a negative or non-finite duration as 0).
    void AfterFrame();
    const InputScript& Script() const { return script_; }

private:
    Engine* engine_;
    EventToken token_;
    InputScript script_;
};
} // namespace platform
