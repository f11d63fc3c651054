/*
 * Turns JSON text into a list of timed input events and frame durations, writes such a list back
 * as text, plays one into an engine and records one from it. Reading goes from ParseJson to a
 * DataValue tree, which Reader checks and copies into an InputScript; FormatInputScript goes the
 * other way with the same keys, so the two must change together. The player moves through events
 * by the engine's clock and through frames by one per call. The recorder fills the same structure
 * from a push callback and a call after each frame.
 */
#include "platform/input/InputScript.hpp"

#include "common/JsonText.hpp"
#include "platform/assets/DataValue.hpp"
#include "platform/files/ReadFile.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/loop/Engine.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

namespace platform
{
namespace
{
// Integers up to 2^53 survive the trip through a JSON number; larger seeds are written as text.
constexpr double kExactIntegers = 9007199254740992.0;
// Hand-written times meet float frame sums that land a hair either side of them.
constexpr double kTimeSlack = 1e-6;
// The largest screen side a script may set: beyond an 8K display, and the largest target GPUs
// draw (a screenshot draws at the script's screen size).
constexpr double kMaxScreenPixels = 16384;

// This list and the next are only wording for error messages. KeyFromName and
// GamepadButtonFromName decide what is accepted, so a new key or button has to be added here by
// hand.
constexpr std::string_view kKeyList = "A-Z, Digit0-Digit9, UpArrow, DownArrow, LeftArrow, RightArrow, Space, "
                                      "Escape, Enter, F1-F12";
constexpr std::string_view kButtonList =
    "South, East, West, North, LeftShoulder, RightShoulder, Back, Start, "
    "DPadUp, DPadDown, DPadLeft, DPadRight";

// Walks the parsed tree and stops at the first problem. Each bool method returns true with its
// result filled in, or false with `error` set, so callers just pass false upwards. `where` is the
// path to the value, and grows on the way down: a bad time reads "input script a.json:
// events[3].time: a time cannot be negative". The source text and the error string must outlive
// the reader.
struct Reader
{
    std::string_view source;
    std::string& error;

    // Always returns false, so that a caller can report and leave in one statement. An empty
    // `where` means the script as a whole and adds no path to the message.
    bool Fail(const std::string& where, const std::string& what)
    {
        error = "input script " + std::string(source) + ": " + (where.empty() ? "" : where + ": ") + what;
        return false;
    }
    bool Expected(const std::string& where, std::string_view expected, const DataValue& got)
    {
        return Fail(where, "expected " + std::string(expected) + ", got " + got.Describe());
    }

    bool Number(const std::string& where, const DataValue& v, double& out)
    {
        if (!v.IsNumber() || !std::isfinite(v.AsNumber()))
            return Expected(where, "a number", v);
        out = v.AsNumber();
        return true;
    }
    // A number stored as a float: a larger double would become infinity.
    bool Float(const std::string& where, const DataValue& v, float& out)
    {
        double d = 0;
        if (!Number(where, v, d))
            return false;
        if (!FitsFloat(d))
            return Fail(where, FormatNumber(d) + " is beyond the range of a float (" +
                                   FormatNumber(double(std::numeric_limits<float>::max())) + ")");
        out = float(d);
        return true;
    }
    bool Integer(const std::string& where, const DataValue& v, double lo, double hi, double& out)
    {
        // No separate test for finite values is needed: NaN differs from its own floor, and an
        // infinity lies outside any finite bounds. The bounds are inclusive.
        if (!v.IsNumber() || std::floor(v.AsNumber()) != v.AsNumber() || v.AsNumber() < lo ||
            v.AsNumber() > hi)
            return Expected(where, "a whole number from " + FormatNumber(lo) + " to " + FormatNumber(hi), v);
        out = v.AsNumber();
        return true;
    }
    bool Pair(const std::string& where, const DataValue& v, Vec2& out)
    {
        // The shape is checked before the numbers, so [1, 2, 3] is reported as a whole, while a
        // number too large for a float is reported by its own place, such as "screen[1]".
        if (!v.IsArray() || v.Items().size() != 2 || !v.Items()[0].IsNumber() || !v.Items()[1].IsNumber())
            return Expected(where, "[x, y]", v);
        return Float(where + "[0]", v.Items()[0], out.x) && Float(where + "[1]", v.Items()[1], out.y);
    }
    // A screen size in whole pixels, which the input system holds as ints.
    bool ScreenSize(const std::string& where, const DataValue& v, Vec2& out)
    {
        if (!Pair(where, v, out))
            return false;
        // Callers cast both sides to int, so fractions are refused here rather than cut off: [540,
        // 960] passes, [540.5, 960] does not.
        if (!(out.x >= 1 && out.y >= 1 && out.x <= kMaxScreenPixels && out.y <= kMaxScreenPixels) ||
            std::floor(out.x) != out.x || std::floor(out.y) != out.y)
            return Fail(where, "expected whole numbers of pixels from 1 to " +
                                   FormatNumber(kMaxScreenPixels) + ", got [" + FormatNumber(out.x) + ", " +
                                   FormatNumber(out.y) + "]");
        return true;
    }
    bool KeyNamed(const std::string& where, const DataValue& v, Key& out)
    {
        if (!v.IsString())
            return Expected(where, "a key name", v);
        out = KeyFromName(v.AsString());
        // Key::None is the answer for an unknown name, so it can never be the key of an event.
        if (out == Key::None)
            return Fail(where, "no key is called " + v.Describe() + " (keys: " + std::string(kKeyList) + ")");
        return true;
    }
    bool ButtonNamed(const std::string& where, const DataValue& v, GamepadButton& out)
    {
        if (!v.IsString())
            return Expected(where, "a gamepad button name", v);
        if (!GamepadButtonFromName(v.AsString(), out))
            return Fail(where, "no gamepad button is called " + v.Describe() +
                                   " (buttons: " + std::string(kButtonList) + ")");
        return true;
    }

    // Reads one event in a single pass, whatever the order of its members. "time" and "touch" are
    // set aside as they come, and any other key is taken as the action. So {"touch": 2,
    // "pointerDown": [10, 20], "time": 1} works, though the touch is met before the pointer it
    // belongs to; what depends on several members is checked after the loop.
    bool Event(const std::string& where, const DataValue& v, ScriptEvent& out)
    {
        if (!v.IsObject())
            return Expected(where, "an event object", v);
        // hasTouch is kept apart from the id because 0 is a valid id: "touch": 0 beside a "key"
        // action is refused like any other touch.
        bool hasTime = false, hasTouch = false, pointer = false;
        std::string action;
        int touch = 0;
        for (const auto& [key, value] : v.Members())
        {
            const std::string at = where + "." + key;
            if (key == "time")
            {
                if (!Number(at, value, out.time))
                    return false;
                if (out.time < 0)
                    return Fail(at, "a time cannot be negative");
                hasTime = true;
                continue;
            }
            if (key == "touch")
            {
                double id = 0;
                // The bounds are those of a 32-bit int, which keeps the cast below in range.
                // Negative ids are allowed.
                if (!Integer(at, value, -2147483648.0, 2147483647.0, id))
                    return false;
                touch = int(id);
                hasTouch = true;
                continue;
            }
            // Only "time" and "touch" leave the loop body before this point, so a filled action
            // means that a second one has turned up.
            if (!action.empty())
                return Fail(where, "one action per event, but it has \"" + action + "\" and \"" + key + "\"");
            action = key;
            InputEvent& e = out.input;
            if (key == "stick")
            {
                Vec2 axes;
                if (!Pair(at, value, axes))
                    return false;
                e = InputEvent::Stick(axes);
            }
            else if (key == "click")
            {
                if (!value.IsString() || value.AsString().empty())
                    return Expected(at, "an object name or path", value);
                e = InputEvent::Click(value.AsString());
            }
            else if (key == "key" || key == "keyDown" || key == "keyUp")
            {
                Key k = Key::None;
                if (!KeyNamed(at, value, k))
                    return false;
                e = key == "keyUp" ? InputEvent::KeyUp(k) : InputEvent::KeyDown(k);
                // "key" and "keyDown" both give a KeyDown event; the tap flag alone tells them
                // apart, and makes the player add the KeyUp that the script does not spell out.
                out.tap = key == "key";
            }
            else if (key == "pointerDown" || key == "pointerMove" || key == "pointerUp" ||
                     key == "pointerCancel")
            {
                Vec2 p;
                if (!Pair(at, value, p))
                    return false;
                e = key == "pointerDown"   ? InputEvent::PointerDown(p)
                    : key == "pointerMove" ? InputEvent::PointerMove(p)
                    : key == "pointerUp"   ? InputEvent::PointerUp(p)
                                           : InputEvent::PointerCancel(p);
                pointer = true;
            }
            else if (key == "buttonDown" || key == "buttonUp")
            {
                GamepadButton b = GamepadButton::South;
                if (!ButtonNamed(at, value, b))
                    return false;
                e = key == "buttonDown" ? InputEvent::ButtonDown(b) : InputEvent::ButtonUp(b);
            }
            else if (key == "screen")
            {
                Vec2 size;
                if (!ScreenSize(at, value, size))
                    return false;
                e = InputEvent::Resize(int(size.x), int(size.y));
            }
            else
                return Fail(
                    where,
                    "unknown key \"" + key +
                        "\" (an event has \"time\" and one of stick, click, key, keyDown, keyUp, "
                        "pointerDown, pointerMove, pointerUp, pointerCancel, buttonDown, buttonUp, screen)");
        }
        if (!hasTime)
            return Fail(where, "an event needs a \"time\"");
        if (action.empty())
            return Fail(where, "an event needs an action");
        if (hasTouch && !pointer)
            return Fail(where,
                        "\"touch\" goes only with pointerDown, pointerMove, pointerUp and pointerCancel");
        // Set last, because the factory that built the event has put touch 0 in it, and "touch"
        // may have been read before or after that.
        out.input.touchId = pointer ? touch : 0;
        return true;
    }

    // Every key is optional, so {} gives an empty script, but an unknown key is an error: a
    // misspelt "event" is reported instead of playing nothing.
    bool Script(const DataValue& root, InputScript& out)
    {
        if (!root.IsObject())
            return Expected("", "an object with \"events\"", root);
        for (const auto& [key, value] : root.Members())
        {
            if (key == "seed")
            {
                if (value.IsString())
                {
                    // Digits only: strtoull alone takes " -1" as the largest seed, and one past the
                    // largest as the largest too.
                    const std::string& s = value.AsString();
                    uint64_t n = 0;
                    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
                    // from_chars stops without an error at the first character that is not a
                    // digit, so "12x" is caught by the end test, and 18446744073709551616 by the
                    // error code.
                    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
                        return Expected("seed", "a whole number from 0 to 18446744073709551615", value);
                    out.seed = n;
                }
                else
                {
                    double n = 0;
                    // Above 2^53 neighbouring integers share one double, so a larger number might
                    // not be the seed that was written; such seeds must come as strings.
                    if (!Integer("seed", value, 0, kExactIntegers, n))
                        return false;
                    out.seed = uint64_t(n);
                }
            }
            else if (key == "screen")
            {
                Vec2 size;
                if (!ScreenSize("screen", value, size))
                    return false;
                out.screen = size;
            }
            else if (key == "frames")
            {
                if (!value.IsArray())
                    return Expected("frames", "an array of frame durations", value);
                out.frames.clear();
                for (size_t i = 0; i < value.Items().size(); ++i)
                {
                    float dt = 0;
                    const std::string at = "frames[" + std::to_string(i) + "]";
                    if (!Float(at, value.Items()[i], dt))
                        return false;
                    if (dt < 0)
                        return Fail(at, "a frame cannot last less than 0 seconds");
                    out.frames.push_back(dt);
                }
            }
            else if (key == "events")
            {
                if (!value.IsArray())
                    return Expected("events", "an array of events", value);
                out.events.clear();
                for (size_t i = 0; i < value.Items().size(); ++i)
                {
                    ScriptEvent e;
                    if (!Event("events[" + std::to_string(i) + "]", value.Items()[i], e))
                        return false;
                    out.events.push_back(std::move(e));
                }
            }
            else
                return Fail("", "unknown key \"" + key + "\" (a script has seed, screen, frames and events)");
        }
        // The player stops at the first event that is not due yet, so an early event placed late
        // in the file would otherwise be held back. The sort must be stable: a pointerDown and a
        // pointerUp both at 1.5 have to keep their order.
        std::stable_sort(out.events.begin(), out.events.end(),
                         [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
        return true;
    }
};

// Enough digits to read back the same float or double.
std::string Exact(float v)
{
    char buf[32];
    // Nine significant digits tell any two floats apart: 0.1f is written as 0.100000001 and reads
    // back as the same float.
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}
// A double needs seventeen digits for the same promise. Event times use this overload and frame
// durations the float one, so the type of the argument decides the precision.
std::string Exact(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}
std::string Pair(Vec2 v)
{
    return "[" + Exact(v.x) + ", " + Exact(v.y) + "]";
}

// Writes one event in the form Reader::Event accepts. A new event type needs a case here and a key
// there, or a recording of it could not be replayed.
std::string FormatEvent(const ScriptEvent& se)
{
    const InputEvent& e = se.input;
    std::string out = "{\"time\": " + Exact(se.time) + ", ";
    auto name = [](std::string_view n) { return JsonQuote(std::string(n)); };
    switch (e.type)
    {
    case InputEventType::KeyDown:
        out += (se.tap ? "\"key\": " : "\"keyDown\": ") + name(KeyName(e.key));
        break;
    case InputEventType::KeyUp:
        out += "\"keyUp\": " + name(KeyName(e.key));
        break;
    case InputEventType::PointerDown:
    case InputEventType::PointerMove:
    case InputEventType::PointerUp:
    case InputEventType::PointerCancel:
        out += e.type == InputEventType::PointerDown   ? "\"pointerDown\": "
               : e.type == InputEventType::PointerMove ? "\"pointerMove\": "
               : e.type == InputEventType::PointerUp   ? "\"pointerUp\": "
                                                       : "\"pointerCancel\": ";
        out += Pair(e.position);
        // Touch 0 is what the parser assumes when the key is absent, so it is left out.
        if (e.touchId != 0)
            out += ", \"touch\": " + std::to_string(e.touchId);
        break;
    case InputEventType::GamepadStick:
        out += "\"stick\": " + Pair(e.position);
        break;
    case InputEventType::GamepadButtonDown:
        out += "\"buttonDown\": " + name(GamepadButtonName(e.button));
        break;
    case InputEventType::GamepadButtonUp:
        out += "\"buttonUp\": " + name(GamepadButtonName(e.button));
        break;
    case InputEventType::Resize:
        // Written as integers because Reader::ScreenSize refuses fractions.
        out += "\"screen\": [" + std::to_string(int(e.position.x)) + ", " +
               std::to_string(int(e.position.y)) + "]";
        break;
    case InputEventType::Click:
        out += "\"click\": " + JsonQuote(e.target);
        break;
    }
    return out + "}";
}
} // namespace

bool ParseInputScript(std::string_view text, std::string_view source, InputScript& out, std::string& error)
{
    DataValue root;
    std::string parseError;
    if (!ParseJson(text, root, parseError))
    {
        error = "input script " + std::string(source) + ": " + parseError;
        return false;
    }
    // Filled apart from `out`, so a script that fails halfway leaves the caller's old one
    // untouched.
    InputScript script;
    Reader reader{source, error};
    if (!reader.Script(root, script))
        return false;
    out = std::move(script);
    return true;
}

bool ReadInputScript(const std::string& path, InputScript& out, std::string& error)
{
    std::string text, problem;
    // A missing file is an error here like any other failure. The reason is put after the path:
    // "input script a.json: cannot be read: No such file or directory".
    if (ReadWholeFile(path, MaxInputScriptBytes, text, problem) != ReadFileResult::Ok)
    {
        error = "input script " + path + ": cannot be read: " + problem;
        return false;
    }
    return ParseInputScript(text, path, out, error);
}

std::string FormatInputScript(const InputScript& script)
{
    std::string out = "{\n";
    // The comparison is strict because the cast rounds: 9007199254740993 becomes 2^53 as a double,
    // and with <= it would be written as a bare number and read back as a different seed. From
    // 2^53 up the seed is quoted.
    if (script.seed)
        out += "  \"seed\": " +
               (double(*script.seed) < kExactIntegers ? std::to_string(*script.seed)
                                                      : "\"" + std::to_string(*script.seed) + "\"") +
               ",\n";
    if (script.screen)
        out += "  \"screen\": [" + std::to_string(int(script.screen->x)) + ", " +
               std::to_string(int(script.screen->y)) + "],\n";
    out += "  \"frames\": [";
    // Eight durations go on a line: the separator before index 8, 16 and so on is a line break,
    // and before the others a space.
    for (size_t i = 0; i < script.frames.size(); ++i)
        out += (i ? (i % 8 ? ", " : ",\n    ") : "") + Exact(script.frames[i]);
    out += "],\n  \"events\": [";
    for (size_t i = 0; i < script.events.size(); ++i)
        out += (i ? ",\n    " : "\n    ") + FormatEvent(script.events[i]);
    out += script.events.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

bool WriteInputScript(const std::string& path, const InputScript& script, std::string& error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out << FormatInputScript(script);
    // Output is buffered, so a full disk may show only when the rest is flushed. Closing before
    // the last test lets that failure reach the stream's state; leaving it to the destructor would
    // lose it.
    if (out)
        out.close();
    if (!out)
    {
        error = "cannot write the input script " + path;
        return false;
    }
    return true;
}

InputScriptPlayer::InputScriptPlayer(InputScript script) : script_(std::move(script)) {}

void InputScriptPlayer::Start(Engine& engine) const
{
    // A script without a screen size leaves the engine's own in place.
    if (script_.screen)
        engine.Input().SetScreenSize(int(script_.screen->x), int(script_.screen->y));
}

// Call it exactly once per frame: each call uses up one frame duration and releases the taps of
// the call before. Events must be in time order, which parsing ensures but the constructor does
// not check.
float InputScriptPlayer::BeforeFrame(Engine& engine, float fixedDt)
{
    InputSystem& input = engine.Input();
    // Releases go first, so that a key tapped in two successive frames comes up before it goes
    // down again; the other way round, the second press would meet a key still held.
    for (Key k : pendingUps_)
        input.Push(InputEvent::KeyUp(k));
    pendingUps_.clear();
    const double now = engine.Time().unscaledTime;
    // The slack makes an event at 0.3 due when summed frames have reached only 0.2999995, instead
    // of one frame late. Several events may fall due in one call.
    while (nextEvent_ < script_.events.size() && script_.events[nextEvent_].time <= now + kTimeSlack)
    {
        const ScriptEvent& e = script_.events[nextEvent_++];
        input.Push(e.input);
        // Held until the next call, so that the game sees the key down for one whole frame.
        if (e.tap)
            pendingUps_.push_back(e.input.key);
    }
    return nextFrame_ < script_.frames.size() ? script_.frames[nextFrame_++] : fixedDt;
}

// The size at this moment becomes the script's starting screen, and later changes arrive as Resize
// events, so create the recorder before the first frame it should cover.
InputRecorder::InputRecorder(Engine& engine) : engine_(&engine)
{
    script_.screen = engine.Input().ScreenSize();
    // The callback keeps `this`, which is why the recorder cannot be copied and must unsubscribe
    // before it goes away. Events are stored with tap false: a tap is recorded as its separate
    // press and release.
    token_ = engine.Input().SubscribePushed(
        [this](const InputEvent& e)
        {
            // What a paused game drops never reached it, so a replay must not see it either.
            if (!engine_->Input().Paused() || e.type == InputEventType::Resize)
                script_.events.push_back({engine_->Time().unscaledTime, false, e});
        });
}

void InputRecorder::AfterFrame()
{
    // A replay takes durations by position, so one missed call would shift all the later frames.
    script_.frames.push_back(engine_->Time().unscaledDeltaTime);
}

InputRecorder::~InputRecorder()
{
    // Goes through the engine pointer, so the engine must outlive the recorder.
    engine_->Input().UnsubscribePushed(token_);
}
} // namespace platform
