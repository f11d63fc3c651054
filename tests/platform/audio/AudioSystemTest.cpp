/*
 * Runs the audio system inside an Engine and checks what it reports, with no sound hardware
 * needed. The fixture loads one cue table and collects what the observer is told; tests play cues
 * by name, move time on in frames of 20 ms, and then read that list, the rumbles, the voice ids or
 * the log. Where the device itself matters, a small recording device takes over from the null one
 * and keeps the pause calls or the mixed samples. Cues are loaded before any is played.
 */
#include "platform/audio/AudioSystem.hpp"

#include "platform/assets/AssetDatabase.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace platform;

namespace
{
// The tests' expected numbers come from this table, so a change to a window, step, length or
// distance here means changing them as well.
const char* const Cues = R"({
  "sounds": {
    "blip": {"layers": [{"wave": "sine", "freq": 880, "length": 0.1}]},
    "hum":  {"length": 0.5, "layers": [{"wave": "triangle", "freq": "A3", "length": 0.5}]}
  },
  "cues": {
    "Blip":   {"sound": "blip", "volume": 0.5, "streak": {"window": 0.3, "step": 2, "max": 3},
               "rumble": {"low": 0.5, "high": 0.25, "milliseconds": 100}},
    "Hum":    {"sound": "hum", "group": "music", "loop": true},
    "Stays":  {"sound": "hum", "group": "ui", "loop": true, "keepOnUnload": true},
    "Far":    {"sound": "blip", "spatial": true, "refDistance": 2},
    "Streak": {"sound": "blip", "streak": {"window": 0.3, "step": 1, "max": 5},
               "rumble": {"high": 1, "milliseconds": 50, "fromStreak": 2}}
  }
})";

struct AudioTest : ::testing::Test
{
    // Members are built in this order and destroyed in reverse: the log capture is there before
    // the engine starts and outlasts it, and the audio reference needs the engine to exist first.
    LogCapture log;
    Engine engine;
    AudioSystem& audio = engine.Audio();
    std::vector<CuePlayed> played;

    void SetUp() override
    {
        // An ASSERT in SetUp keeps the test body from running when the table fails to load.
        ASSERT_TRUE(audio.LoadCuesText(Cues, "test.json"));
        audio.SetObserver([this](const CuePlayed& c) { played.push_back(c); });
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            engine.Frame(0.02f);
    }
};
} // namespace

TEST_F(AudioTest, AQuickStreakClimbsInPitchUpToItsMaximumAndStartsOverAfterAPause)
{
    std::vector<float> semitones;
    for (int i = 0; i < 5; ++i)
    {
        audio.Play("Blip");
        Frames(5); // 0.1 s apart
    }
    // With the five frames of the last loop pass this makes 25 frames, or 0.5 s since the last
    // play, which is longer than the 0.3 s window.
    Frames(20);
    audio.Play("Blip");
    // Pitch is a frequency ratio, so 12 * log2 turns it into semitones: a ratio of about 1.26
    // gives 4. Rounding removes the float error, which lets the lists be compared exactly.
    for (const CuePlayed& c : played)
        semitones.push_back(std::round(12 * std::log2(c.pitch)));
    // Each repeat adds 2 semitones and the count stops at 3, so the fifth play stays at 3 * 2 = 6.
    EXPECT_EQ(semitones, (std::vector<float>{0, 2, 4, 6, 6, 0}));
    EXPECT_FLOAT_EQ(played[0].gain, 0.5f);
}

TEST_F(AudioTest, TheSwitchesSilenceAGroupAndTheRumbleAtOnce)
{
    std::vector<Rumble> rumbles;
    audio.SetHapticsSink([&](const Rumble& r) { rumbles.push_back(r); });
    audio.Play("Blip");
    ASSERT_EQ(rumbles.size(), 1u);
    EXPECT_EQ(rumbles[0].milliseconds, 100);
    // The four plays fall within the window and count as repeats 0, 1, 2 and 3. With fromStreak 2
    // the last two rumble, which added to the one from Blip makes 3.
    for (int i = 0; i < 4; ++i)
    {
        audio.Play("Streak");
        Frames(1);
    }
    EXPECT_EQ(rumbles.size(), 3u) << "a streak rumbles from its second repeat";
    audio.SetHapticsEnabled(false);
    audio.SetGroupEnabled(AudioGroup::Music, false);
    audio.Play("Blip");
    EXPECT_EQ(rumbles.size(), 3u);
    const VoiceId hum = audio.Play("Hum");
    EXPECT_TRUE(audio.IsPlaying(hum)) << "muted, not stopped: music picks up where it is";
    // The observer hears of a muted play too, with a gain of zero.
    EXPECT_EQ(played.back().gain, 0.0f);
}

TEST_F(AudioTest, TheNullDeviceMixesNothingButVoicesStillEndOnTime)
{
    EXPECT_STREQ(audio.Device().Name(), "null");
    const VoiceId blip = audio.Play("Blip");
    const VoiceId hum = audio.Play("Hum");
    // Four frames are 0.08 s, just short of the blip's 0.1 s; the two after them bring it to 0.12
    // s.
    Frames(4);
    EXPECT_TRUE(audio.IsPlaying(blip));
    Frames(2);
    EXPECT_FALSE(audio.IsPlaying(blip)) << "0.1 s long";
    EXPECT_TRUE(audio.IsPlaying(hum)) << "loops";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(FrameClock, EveryFrameIsCountedInWholeSamplesAndAFrameOfDaysIsHeardForASecondAtMost)
{
    NullAudioDevice device(44100);
    int total = 0;
    // One frame is 44100 / 60 = 735 samples, and 60 of them make exactly one second.
    for (int i = 0; i < 60; ++i)
        total += device.FramesWanted(1.0 / 60.0);
    EXPECT_EQ(total, 44100) << "the fractions carry over";
    EXPECT_EQ(device.FramesWanted(-1.0), 0);
    // 166667 s would be about 7.35 billion samples, too many for a 32-bit int, so the limit has to
    // apply before the number becomes an int.
    EXPECT_EQ(device.FramesWanted(166667.0), 44100) << "a script's frame of two days";
    EXPECT_EQ(device.FramesWanted(1e300), 44100);
}

TEST_F(AudioTest, AFarSpatialCueIsQuieterAndAnUnknownCueIsSaidOnce)
{
    audio.Play("Far", Vec3(0, 0, 8)); // the listener is at the origin without a camera
    // The reference distance is 2 and the cue is 8 away: 2 / 8 = 0.25.
    EXPECT_NEAR(played.back().gain, 0.25f, 1e-4f);
    EXPECT_FALSE(audio.Play("Nope"));
    EXPECT_FALSE(audio.Play("Nope"));
    EXPECT_EQ(log.CountOf("No sound cue \"Nope\" in audio/cues.json"), 1);
}

TEST_F(AudioTest, ABadCuesFileIsRefusedWholeNamingWhereAndTheCuesBeforeStay)
{
    // Each message is only a fragment, enough to show which entry was refused. The empty layer {}
    // is accepted, so in the volume and group cases the error comes from the cue and not from its
    // sound.
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"sounds": {}, "cues": {"A": {"sound": "none"}}})",
         "cue \"A\": \"sound\": no sound is called \"none\""},
        {R"({"sounds": {"s": {"layers": [{"freq": "H4"}]}}, "cues": {}})",
         "sound \"s\": \"layers\"[0]: \"freq\""},
        {R"({"sounds": {"s": {"layers": [{"wave": "organ"}]}}, "cues": {}})", "\"wave\": expected one of"},
        {R"({"sounds": {"s": {"layers": [{}]}}, "cues": {"A": {"sound": "s", "volume": 3}}})",
         "cue \"A\": \"volume\": expected a number from 0 to 1"},
        {R"({"sounds": {"s": {"layers": [{}]}}, "cues": {"A": {"sound": "s", "group": "voice"}}})",
         "\"group\""},
        {R"({"sounds": {"s": {"layers": [{"notes": [[0, 1]]}]}}, "cues": {}})", "\"notes\"[0]"},
        {R"([1, 2])", "expected one JSON object"},
    };
    for (const Case& c : cases)
    {
        // The check below reads entry 0, which would still be the first case's message if the log
        // were not emptied each time.
        Log::Clear();
        const int before = Log::Count(LogLevel::Error);
        EXPECT_FALSE(audio.LoadCuesText(c.text, "bad.json")) << c.text;
        // This has to be an ASSERT, since the next line reads the first entry and there may be
        // none.
        ASSERT_EQ(Log::Count(LogLevel::Error) - before, 1) << c.text;
        const std::string& text = log.Entries()[0].text;
        EXPECT_TRUE(text.find("bad.json") != std::string::npos && text.find(c.message) != std::string::npos)
            << text;
    }
    // Every load above failed, yet the fixture's cue is still there: a refused file does not empty
    // the table first.
    EXPECT_TRUE(audio.HasCue("Blip"));
}

TEST(AudioUnload, AScenesVoicesStopWhenItUnloadsAndThoseMarkedToStayGoOn)
{
    LogCapture log;
    Engine engine;
    // Any path other than build.json reads as a scene without objects, so the engine can load
    // scene 0 with no files on disk.
    engine.Assets().SetFileReader(
        [](const std::string& path, std::string& text, std::string&)
        {
            text = path == "build.json" ? R"({"scenes": ["scenes/Empty.json"]})" : R"({"objects": []})";
            return true;
        });
    AudioSystem& audio = engine.Audio();
    ASSERT_TRUE(audio.LoadCuesText(Cues, "test.json"));
    ASSERT_TRUE(engine.LoadSceneNow(0));
    // Both cues loop, so neither can end by itself; a voice that stops below was stopped by the
    // unload.
    const VoiceId hum = audio.Play("Hum");
    const VoiceId stays = audio.Play("Stays");
    // Loading the same scene again unloads the one in which the voices were started.
    ASSERT_TRUE(engine.LoadSceneNow(0));
    EXPECT_FALSE(audio.IsPlaying(hum));
    EXPECT_TRUE(audio.IsPlaying(stays));
}

namespace
{
class PauseRecordingDevice : public AudioDevice
{
public:
    explicit PauseRecordingDevice(std::vector<bool>& calls) : calls_(calls) {}
    const char* Name() const override { return "pause recorder"; }
    // Asking for no frames keeps mixing out of the pause test.
    int FramesWanted(double) override { return 0; }
    void Submit(const float*, int) override {}
    void SetPaused(bool paused) override { calls_.push_back(paused); }

private:
    std::vector<bool>& calls_;
};
} // namespace

TEST_F(AudioTest, TheGamesPauseAndTheSystemsHoldEachKeepTheSoundOffUntilBothAreLifted)
{
    std::vector<bool> calls;
    audio.SetDevice(std::make_unique<PauseRecordingDevice>(calls));
    audio.SetPaused(true);     // the pause panel
    audio.SetSuspended(true);  // the page is hidden under it
    audio.SetSuspended(false); // shown again: still paused
    audio.SetPaused(false);    // resumed
    audio.SetSuspended(true);  // hidden while playing
    audio.SetSuspended(false);
    // Each of the six calls passes on "paused or suspended", even when the result has not changed.
    // The third entry is true because the game is still paused when the page is shown again.
    EXPECT_EQ(calls, (std::vector<bool>{true, true, true, false, true, false}));
}

namespace
{
// Keeps every mixed block.
class BlockRecorder final : public FrameClockDevice
{
public:
    explicit BlockRecorder(std::vector<float>& out) : FrameClockDevice(AudioSystem::SampleRate), out_(out) {}
    const char* Name() const override { return "recorder"; }
    void Submit(const float* stereo, int frames) override
    {
        // The samples are interleaved left and right, so a block of n frames holds 2 * n floats.
        out_.insert(out_.end(), stereo, stereo + 2 * frames);
    }

private:
    std::vector<float>& out_;
};

enum class DeviceGiven
{
    BeforeTheCues,
    AfterTheCues,
    WhileAVoicePlays,
};

// Four frames of a blip over a looped hum, mixed by a device given at `when`.
std::vector<float> Mixed(DeviceGiven when)
{
    LogCapture log;
    Engine engine;
    AudioSystem& audio = engine.Audio();
    std::vector<float> mixed;
    if (when == DeviceGiven::BeforeTheCues)
        audio.SetDevice(std::make_unique<BlockRecorder>(mixed));
    // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(audio.LoadCuesText(Cues, "test.json"));
    if (when == DeviceGiven::AfterTheCues)
        audio.SetDevice(std::make_unique<BlockRecorder>(mixed));
    audio.Play("Hum");
    if (when == DeviceGiven::WhileAVoicePlays)
    {
        // This frame is not recorded, so all three orders still record four frames and give blocks
        // of equal total length.
        engine.Frame(0.02f); // into the null device
        audio.SetDevice(std::make_unique<BlockRecorder>(mixed));
    }
    audio.Play("Blip");
    for (int i = 0; i < 4; ++i)
        engine.Frame(0.02f);
    return mixed;
}

float Loudest(const std::vector<float>& samples)
{
    // Returns 0 for an empty list, so a device that received nothing fails the loudness checks.
    float m = 0;
    for (float s : samples)
        m = std::max(m, std::fabs(s));
    return m;
}
} // namespace

TEST(AudioRendering, SoundsMadeForADeviceThatComesAfterTheCuesSoundTheSameAndAVoiceAlreadyPlayingIsHeard)
{
    const std::vector<float> first = Mixed(DeviceGiven::BeforeTheCues);
    // 882 is 20 ms at 44100 samples a second, times 2 channels. Asking for more than three frames'
    // worth leaves room for rounding in the fourth.
    ASSERT_GT(first.size(), size_t(3 * 882 * 2)); // about four frames of 20 ms
    EXPECT_GT(Loudest(first), 0.05f);
    EXPECT_EQ(Mixed(DeviceGiven::AfterTheCues), first) << "the same samples, bit for bit";
    // Here the hum is one frame further on than in the first run, so only length and loudness are
    // compared, not the samples.
    const std::vector<float> joined = Mixed(DeviceGiven::WhileAVoicePlays);
    ASSERT_EQ(joined.size(), first.size());
    EXPECT_GT(Loudest(joined), 0.05f) << "the hum started on the null device";
}
