// Input scripts: the file format, replaying, recording, and a recorded run replayed exactly.
#include "../EngineFixture.hpp"

#include "app/App.hpp"
#include "common/Random.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/ui/UISystem.hpp"

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using testing_support::Trace;

namespace
{
// Uses EXPECT because ASSERT macros need a void function. After a failed parse the caller still
// gets whatever the reader left in the script, so a test can report further failures caused by the
// first.
InputScript Parse(const std::string& text)
{
    InputScript s;
    std::string error;
    EXPECT_TRUE(ParseInputScript(text, "test.json", s, error)) << error;
    return s;
}

// Table-driven: each row is one script and a fragment that its error must contain. Matching a
// fragment rather than the whole message keeps long tails, such as the list of key names, out of
// the table.
TEST(InputScriptFormat, MalformedScriptsNameTheEventAndWhatWasExpected)
{
    // The prefix takes 11 columns and the object is the first level. The brackets at columns 12 to
    // 266 open levels 2 to 256, so the one at column 267 is the first too deep. With 100000
    // brackets, a reader that recursed without a limit could exhaust the stack.
    const std::string deep = "{\"events\": " + std::string(100000, '[');
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"events": [)", "input script bad.json: "},
        {deep.c_str(),
         "input script bad.json: nested deeper than 256 arrays and objects at line 1, column 267"},
        {R"([1, 2])", "input script bad.json: expected an object with \"events\", got an array"},
        {R"({"event": []})", "unknown key \"event\" (a script has seed, screen, frames and events)"},
        {R"({"events": {}})", "events: expected an array of events, got an object"},
        {R"({"events": [{"key": "A"}]})", "events[0]: an event needs a \"time\""},
        {R"({"events": [{"time": 1}]})", "events[0]: an event needs an action"},
        {R"({"events": [{"time": -1, "key": "A"}]})", "events[0].time: a time cannot be negative"},
        {R"({"events": [{"time": "soon", "key": "A"}]})", "events[0].time: expected a number, got \"soon\""},
        {R"({"events": [{"time": 0, "key": "A"}, {"time": 1, "key": "Spacebar"}]})",
         "events[1].key: no key is called \"Spacebar\" (keys: A-Z"},
        {R"({"events": [{"time": 1, "key": "A", "click": "B"}]})",
         "events[0]: one action per event, but it has \"key\" and \"click\""},
        {R"({"events": [{"time": 1, "stick": [1]}]})", "events[0].stick: expected [x, y], got an array"},
        {R"({"events": [{"time": 1, "click": ""}]})",
         "events[0].click: expected an object name or path, got \"\""},
        {R"({"events": [{"time": 1, "buttonDown": "Triangle"}]})",
         "events[0].buttonDown: no gamepad button is called \"Triangle\""},
        {R"({"events": [{"time": 1, "key": "A", "touch": 1}]})",
         "events[0]: \"touch\" goes only with pointerDown, pointerMove, pointerUp and pointerCancel"},
        {R"({"events": [{"time": 1, "pointerUp": [1, 2], "touch": 1.5}]})",
         "events[0].touch: expected a whole number"},
        {R"({"events": [{"time": 1, "jump": true}]})", "events[0]: unknown key \"jump\""},
        {R"({"frames": [0.02, -1]})", "frames[1]: a frame cannot last less than 0 seconds"},
        {R"({"seed": -3})", "seed: expected a whole number from 0 to"},
        {R"({"seed": "12x"})", "seed: expected a whole number from 0 to 18446744073709551615, got \"12x\""},
        {R"({"seed": " -1"})", "seed: expected a whole number from 0 to"},
        {R"({"seed": "18446744073709551616"})", "seed: expected a whole number from 0 to"},
        {R"({"seed": 1e300})", "seed: expected a whole number from 0 to"},
        {R"({"screen": [540.5, 960]})",
         "screen: expected whole numbers of pixels from 1 to 16384, got [540.5, 960]"},
        // Numbers beyond what the script's fields hold: floats, and screen sides kept as ints.
        {R"({"screen": [1e10, 960]})",
         "screen: expected whole numbers of pixels from 1 to 16384, got [10000000000, 960]"},
        {R"({"screen": [540, -2]})", "screen: expected whole numbers of pixels from 1 to 16384"},
        {R"({"events": [{"time": 1, "screen": [3e9, 3e9]}]})",
         "events[0].screen: expected whole numbers of pixels"},
        {R"({"frames": [0.02, 1e39]})", "frames[1]: 1e+39 is beyond the range of a float (3.40282347e+38)"},
        {R"({"events": [{"time": 1, "stick": [0, -1e39]}]})",
         "events[0].stick[1]: -1e+39 is beyond the range"},
        {R"({"events": [{"time": 1, "pointerDown": [4e38, 0]}]})",
         "events[0].pointerDown[0]: 4e+38 is beyond"},
        {R"({"events": [{"time": 1, "pointerUp": [1, 2], "touch": 1e300}]})",
         "events[0].touch: expected a whole number from -2147483648"},
        {R"({"seed": "+7"})", "seed: expected a whole number from 0 to"},
    };
    // Script and error are fresh for each row, so a message left by one row can't satisfy the
    // next.
    for (const Case& c : cases)
    {
        InputScript s;
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, "bad.json", s, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n  gave: " << error;
        // rfind with position 0 can match only at the start, so this checks that the message opens
        // with the file's name, whatever fragment the row looked for.
        EXPECT_EQ(error.rfind("input script bad.json: ", 0), 0u) << error;
    }
}

// Compares whole scripts after formatting and parsing. The values are picked to lose something if
// the writer rounds numbers, fails to escape quotes and backslashes in a path, or drops a pointer
// id.
TEST(InputScriptFormat, EveryEventSurvivesAWriteAndARead)
{
    InputScript s;
    // A double holds whole numbers exactly only up to 2^53, so this seed of 2^64 - 1 would come
    // back changed if it went through one.
    s.seed = 18446744073709551615ull; // beyond what a JSON number holds exactly
    s.screen = Vec2(720, 1280);
    s.frames = {1.0f / 60, 0.0333333f, 0.1f, 1e-7f};
    // Listed in order of time because the reader sorts by time; an unsorted list would not compare
    // equal. 0.30000000000000004 needs 17 significant digits to come back as the same double.
    s.events = {
        {0, false, InputEvent::Stick({0.25f, -1})},
        {0.1, false, InputEvent::Click("Canvas/Panel \"Start\"/Go\\")},
        {0.1, true, InputEvent::KeyDown(Key::Space)},
        {0.30000000000000004, false, InputEvent::KeyDown(Key::Digit7)},
        {0.4, false, InputEvent::KeyUp(Key::Digit7)},
        {0.5, false, InputEvent::PointerDown({12.5f, 900}, 3)},
        {0.5, false, InputEvent::PointerMove({13.25f, 901})},
        {0.6, false, InputEvent::PointerUp({0.1f, 0.2f})},
        {0.7, false, InputEvent::ButtonDown(GamepadButton::DPadLeft)},
        {0.8, false, InputEvent::ButtonUp(GamepadButton::Start)},
        {0.9, false, InputEvent::Resize(1920, 1080)},
    };
    const std::string text = FormatInputScript(s);
    EXPECT_EQ(Parse(text), s) << text;
    EXPECT_EQ(Parse(R"({"seed": 42})").seed, 42u);
}

// The sort must be stable. By time alone the two events at 1 could swap, and the key would go up
// before it goes down.
TEST(InputScriptFormat, EventsOfTheSameTimeKeepTheFileOrder)
{
    InputScript s = Parse(R"({"events": [{"time": 2, "keyDown": "B"}, {"time": 1, "keyDown": "A"},
                                         {"time": 2, "keyDown": "C"}, {"time": 1, "keyUp": "A"}]})");
    std::vector<Key> order;
    for (const auto& e : s.events)
        order.push_back(e.input.key);
    EXPECT_EQ(order, (std::vector<Key>{Key::A, Key::A, Key::B, Key::C}));
    // Both events at time 1 carry key A, so the list of keys above can't tell them apart. The type
    // of the second shows that down still comes before up.
    EXPECT_EQ(s.events[1].input.type, InputEventType::KeyUp);
}

// Moves by the joystick's axes every physics step and counts its button's clicks.
struct Walker : Component
{
    // Has to be set before the first physics step, which dereferences it; BuildPark does so right
    // after adding the component.
    Ref<Joystick> joystick;
    int clicks = 0;
    // Each click on the button adds 1, so the distance covered depends on when the clicks came as
    // well as on the stick. A replay that gets a click late ends up in a different place.
    float speed = 3;
    void onPhysicsStep() override
    {
        Vec2 a = joystick->Direction();
        // The stick's y becomes z, so pushing it up walks towards +Z. At a speed of 3, a full push
        // covers 0.06 m in a step of 0.02 s.
        transform().Translate(Vec3(a.x, 0, a.y) * speed * GetEngine().Time().deltaTime);
    }
};

class InputScriptTest : public testing_support::EngineTest
{
protected:
    // A canvas with a whole-screen joystick and a button at the centre; the walker follows the
    // stick and counts the button's clicks.
    static Walker& BuildPark(Engine& e)
    {
        Scene& s = e.GetScene();
        GameObject& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& pad = s.CreateObject("Pad", &canvas.transform());
        Joystick& joystick = pad.AddComponent<Joystick>();
        GameObject& button = s.CreateObject("Boost", &canvas.transform());
        // On the default 540 x 960 screen the centre is (270, 480), which is where the recorded
        // run taps.
        button.AddComponent<RectTransform>().SetSizeDelta({200, 200});
        Button& b = button.AddComponent<Button>();
        Walker& w = s.CreateObject("Walker").AddComponent<Walker>();
        w.joystick = &joystick;
        // The listener outlives this function, so it captures a Ref by value; capturing the local
        // names by reference would leave it dangling after the return.
        Ref<Walker> ref = &w;
        b.OnClick().AddListener(
            [ref]
            {
                ref->clicks++;
                ref->speed += 1;
            });
        return w;
    }
};

// Runs one scene live while recording it, sends the recording through its text form, and plays
// that into a second engine. Position and clicks must then match exactly, so event order, frame
// lengths and number formatting are all checked together.
TEST_F(InputScriptTest, ARecordedRunReplaysToTheSamePositions)
{
    // A live run: uneven frame times, a finger dragging the stick around, taps on the button,
    // the keyboard, all fed between frames as a backend would.
    InputScript recorded;
    // Declared outside the block because the live engine, its walker and the recorder are gone
    // when the block ends; only these copies remain to compare with.
    Vec3 livePosition;
    int liveClicks = 0;
    {
        Engine live;
        // Attached before the first push and the first frame, so that the recording covers the run
        // from its start.
        InputRecorder recorder(live);
        recorder.SetSeed(99);
        Walker& w = BuildPark(live);
        // A fixed seed makes the live run the same every time. The replay draws nothing from it:
        // the taps, drags and frame lengths all have to come from the script.
        Random rng(99);
        bool held = false;
        for (int frame = 0; frame < 240; ++frame)
        {
            InputSystem& in = live.Input();
            // One roll a frame drives the finger: 0 puts it down; while it is down, anything below
            // 6 drags it and 9 lifts it. The other rolls leave it where it is, so some frames have
            // no pointer event.
            const int roll = rng.Range(0, 10);
            if (!held && roll == 0)
            {
                in.Push(InputEvent::PointerDown({80, 100}));
                held = true;
            }
            else if (held && roll < 6)
                in.Push(
                    InputEvent::PointerMove({80 + rng.Range(-60.0f, 60.0f), 100 + rng.Range(-60.0f, 60.0f)}));
            else if (held && roll == 9)
            {
                in.Push(InputEvent::PointerUp({80, 100}));
                held = false;
            }
            // Taps on frames 25, 75, 125, 175 and 225, five in all. They use pointer 2, so they
            // can come while pointer 0 is still dragging the stick.
            if (frame % 50 == 25)
            {
                in.Push(InputEvent::PointerDown({270, 480}, 2));
                // Released two pixels across and one up from the press, as a real finger would
                // slip, and still over the button.
                in.Push(InputEvent::PointerUp({272, 481}, 2));
            }
            if (frame == 120)
                in.Push(InputEvent::KeyDown(Key::D));
            if (frame == 150)
                in.Push(InputEvent::KeyUp(Key::D));
            // Between 8 and 40 ms, so frames don't line up with the physics steps. The replay
            // takes the same steps only if each length comes back exactly.
            const float dt = rng.Range(0.008f, 0.04f);
            live.Frame(dt);
            // Called once after every frame; the script is later expected to hold exactly 240
            // frame lengths.
            recorder.AfterFrame();
        }
        livePosition = w.transform().Position();
        liveClicks = w.clicks;
        recorded = recorder.Script();
    }
    // Guards against an empty success: two runs in which nothing was clicked and nobody moved
    // would also match.
    ASSERT_GT(liveClicks, 2);
    ASSERT_GT(livePosition.Length(), 1.0f) << "the run should go somewhere";

    // Read back from text rather than used directly, so that a float losing digits in the file
    // shows up as a different position at the end.
    InputScript reread = Parse(FormatInputScript(recorded));
    EXPECT_EQ(reread.seed, 99u);
    ASSERT_EQ(reread.frames.size(), 240u);

    Engine replay;
    InputScriptPlayer player(reread);
    player.Start(replay);
    Walker& w = BuildPark(replay);
    // The 1/60 is only the fallback for when the script's frame lengths run out. This loop stops
    // at that point, so it is never used here.
    while (player.FramesLeft() > 0)
        replay.Frame(player.BeforeFrame(replay, 1.0f / 60));
    // Compared without a tolerance on purpose: the same events and frame lengths must give the
    // same floats.
    EXPECT_EQ(w.transform().Position(), livePosition);
    EXPECT_EQ(w.clicks, liveClicks);
    EXPECT_TRUE(player.EventsDone());
}

// An infinite frame put the clock at infinity, and its recording wrote "inf", which no reader
// takes: the engine runs such a frame as none, and the recording says so.
TEST_F(InputScriptTest, AFrameOfNoFiniteLengthRunsAsNoneAndIsRecordedAsNone)
{
    InputRecorder recorder(engine);
    // Only the first and last lengths count, so the clock ends at 0.04. The three between,
    // infinity, NaN and -1, must each add nothing.
    for (float dt : {0.02f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                     -1.0f, 0.02f})
    {
        engine.Frame(dt);
        recorder.AfterFrame();
    }
    EXPECT_NEAR(engine.Time().time, 0.04, 1e-6);
    // The bad frames are recorded as 0 and not left out, so the recording keeps one entry per
    // frame run. Parsing it also proves that the text holds no number the reader refuses.
    EXPECT_EQ(Parse(FormatInputScript(recorder.Script())).frames,
              (std::vector<float>{0.02f, 0, 0, 0, 0.02f}));
}

TEST_F(InputScriptTest, EventsAreFedBeforeTheFirstFrameAtOrAfterTheirTimeAndTapsLastAFrame)
{
    InputScript s = Parse(R"({"frames": [0.5, 0.5],
        "events": [{"time": 0, "keyDown": "W"}, {"time": 1, "key": "Space"}, {"time": 1.2, "keyUp": "W"}]})");
    InputScriptPlayer player(s);
    std::vector<std::string> seen;
    auto run = [&](float fixedDt)
    {
        // BeforeFrame feeds the events that are due and returns the length to run, so it has to
        // come before Frame, whose input pass takes those events in.
        float dt = player.BeforeFrame(engine, fixedDt);
        engine.Frame(dt);
        const InputSystem& in = engine.Input();
        // to_string gives six decimals, and four characters of "0.500000" leave "0.50", which
        // hides float noise in the comparison.
        seen.push_back(std::to_string(dt).substr(0, 4) + (in.KeyHeld(Key::W) ? " W" : "") +
                       (in.KeyPressedThisFrame(Key::Space) ? " Space pressed" : "") +
                       (in.KeyHeld(Key::Space) ? " Space held" : ""));
    };
    // Two frames use the scripted 0.5 s and the other three the fixed 0.1 s. The tap at 1 is fed
    // before the third frame and is over by the fourth; the key up at 1.2 goes in before the
    // fifth.
    for (int i = 0; i < 5; ++i)
        run(0.1f);
    // Frames start at 0, 0.5, 1.0, 1.1, 1.2: the scripted durations, then the fixed one.
    EXPECT_EQ(seen, (std::vector<std::string>{"0.50 W", "0.50 W", "0.10 W Space pressed Space held", "0.10 W",
                                              "0.10"}));
    EXPECT_TRUE(player.EventsDone());
}

TEST_F(InputScriptTest, ScriptedClicksAndTheStickReachTheUI)
{
    Walker& w = BuildPark(engine);
    // The click names its target by path instead of by coordinates. The last one names an object
    // that isn't there, which must end in a log line and not stop the run.
    InputScriptPlayer player(Parse(R"({"events": [{"time": 0.05, "click": "Canvas/Boost"},
        {"time": 0.05, "stick": [0, 1]}, {"time": 0.2, "stick": [0, 0]}, {"time": 0.3, "click": "Nowhere"}]})"));
    // Twenty frames of 0.02 s last 0.4 s, long enough to pass the final event at 0.3.
    for (int i = 0; i < 20; ++i)
        engine.Frame(player.BeforeFrame(engine, Dt));
    // The click also raises the walker's speed from 3 to 4, which is why the distance below is
    // worked out with 4.
    EXPECT_EQ(w.clicks, 1);
    // The stick was up from the frame starting at 0.06 to the one starting at 0.2: seven physics
    // steps, the first of them before the UI pass that read it.
    EXPECT_NEAR(w.transform().Position().z, 4 * Dt * 7, 1e-4f);
    EXPECT_TRUE(log.Contains("Click on \"Nowhere\": no active object with a Button there"));
}

TEST(InputScriptApp, AMalformedScriptIsABadDataFileAndTheOptionsParse)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("tp-input-script-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "broken.json").string();
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the app reads it.
    std::ofstream(path) << R"({"events": [{"time": 1, "key": "Spacebar"}]})";

    // Parsing the options doesn't look into the script: the path is accepted although the file is
    // broken, and the failure comes only from RunApp.
    ParseResult parsed = ParseCommandLine({"--headless", "--input-script", path, "--record", "out.json"});
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    EXPECT_EQ(parsed.options.inputScript, path);
    EXPECT_EQ(parsed.options.recordPath, "out.json");
    EXPECT_FALSE(parsed.options.seedGiven);
    EXPECT_FALSE(ParseCommandLine({"--record"}).error.empty());

    std::ostringstream out, err;
    // 2 is the exit code for a data file that is bad or can't be read; the loop below expects the
    // same one.
    EXPECT_EQ(RunApp(parsed.options, nullptr, out, err), 2);
    EXPECT_NE(err.str().find("input script " + path + ": events[0].key: no key is called \"Spacebar\""),
              std::string::npos)
        << err.str();

    // What cannot be read at all: /dev/zero would be read without end, a FIFO waited on.
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    const std::pair<std::string, const char*> unreadable[] = {
        {(dir / "missing.json").string(), "cannot be read: No such file or directory"},
        {dir.string(), "cannot be read: it is a directory, not a regular file"},
        {(dir / "fifo.json").string(), "cannot be read: it is a FIFO, not a regular file"},
        {"/dev/zero", "cannot be read: it is a device, not a regular file"},
    };
    for (const auto& [file, message] : unreadable)
    {
        parsed.options.inputScript = file;
        // Emptied before each run, so that the message found is this file's and not one left from
        // the run before.
        err.str("");
        EXPECT_EQ(RunApp(parsed.options, nullptr, out, err), 2) << file;
        EXPECT_NE(err.str().find("input script " + file + ": " + message), std::string::npos) << err.str();
    }
    fs::remove_all(dir);
}
} // namespace
