// Level 1 played by the autoplay bot, with a recording sink on the audio facility: every game
// event is heard as its cue, as often as the game counts the event, and at the moment it happens.
#include "app/App.hpp"
#include "app/Autoplay.hpp"
#include "app/RunTotals.hpp"
#include "app/WinCounter.hpp"
#include "common/Random.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

using namespace platform;

namespace
{
struct Heard
{
    std::string cue;
    double time;
    float gain;
    bool voiced;
};

struct Recorded
{
    std::vector<Heard> heard;
    RunTotals totals;
    int wins = 0;
    std::map<std::string, int> Counts() const
    {
        std::map<std::string, int> n;
        for (const Heard& h : heard)
            ++n[h.cue];
        return n;
    }
};

// The samples of a 16-bit stereo WAV file as the WAV device writes it (a 44-byte header).
std::vector<int16_t> ReadWav(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> samples((bytes.size() - std::min<size_t>(bytes.size(), 44)) / 2);
    std::copy_n(bytes.data() + 44, samples.size() * 2, reinterpret_cast<char*>(samples.data()));
    return samples;
}

// A minute of autoplay with the mix written to `wav`; `silence` cues get a volume of 0.
std::vector<Heard> PlayMinute(const std::filesystem::path& wav, const std::vector<std::string>& silence)
{
    LogCapture log;
    std::vector<Heard> heard;
    Random::Global().Seed(1);
    EngineOptions o;
    o.assetsDir = TP_SOURCE_ASSETS;
    Engine engine(o);
    RegisterGameTypes(engine);
    std::ifstream in(std::string(TP_SOURCE_ASSETS) + "/" + AudioSystem::CuesFile);
    std::string cues((std::istreambuf_iterator<char>(in)), {});
    for (const std::string& cue : silence)
        cues =
            std::regex_replace(cues, std::regex("(\"" + cue + "\": \\{[^\\n]*\"volume\": )[0-9.]+"), "$010");
    EXPECT_TRUE(engine.Audio().LoadCuesText(cues, "cues"));
    std::string error;
    engine.Audio().SetDevice(WavAudioDevice::Open(wav.string(), AudioSystem::SampleRate, error));
    engine.Audio().SetObserver(
        [&](const CuePlayed& c) {
            heard.push_back({std::string(c.cue), c.time, c.gain, c.voiced});
        });
    EXPECT_TRUE(engine.LoadSceneNow(0));
    AutoplayBot bot;
    for (int i = 0; i < 60 * 60; ++i)
    {
        bot.BeforeFrame(engine, 1.0f / 60);
        engine.Frame(1.0f / 60);
    }
    engine.Audio().SetDevice(nullptr);
    return heard;
}

// Up to the first win and a few seconds beyond (the bot wins Level 1 at about 4:22).
Recorded PlayLevelOne()
{
    LogCapture log;
    Recorded r;
    Random::Global().Seed(1);
    EngineOptions o;
    o.assetsDir = TP_SOURCE_ASSETS;
    Engine engine(o);
    RegisterGameTypes(engine);
    engine.Audio().SetObserver(
        [&](const CuePlayed& c) {
            r.heard.push_back({std::string(c.cue), c.time, c.gain, c.voiced});
        });
    EXPECT_TRUE(engine.LoadSceneNow(0));
    AutoplayBot bot;
    WinCounter wins;
    wins.AfterFrame(engine);
    double wonAt = -1;
    for (long i = 0; i < 330 * 60 && (wonAt < 0 || engine.Time().time < wonAt + 3); ++i)
    {
        bot.BeforeFrame(engine, 1.0f / 60);
        engine.Frame(1.0f / 60);
        wins.AfterFrame(engine);
        if (wins.Won() > 0 && wonAt < 0)
            wonAt = engine.Time().time;
    }
    r.wins = wins.Won();
    r.totals.End(engine);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    return r;
}

const Recorded& LevelOne()
{
    static const Recorded run = PlayLevelOne();
    return run;
}
} // namespace

TEST(SoundCuesPlay, EveryGameEventIsHeardAsOftenAsTheGameCountsIt)
{
    const Recorded& r = LevelOne();
    ASSERT_EQ(r.wins, 1);
    std::map<std::string, int> n = r.Counts();
    const RunTotals& t = r.totals;
    EXPECT_EQ(n["CoinPickUp"], t.coinsCollected);
    EXPECT_EQ(n["VisitorBounce"], t.jumps);
    EXPECT_EQ(n["WorkerHired"], t.workersHired);
    EXPECT_EQ(n["UpgradeBought"], t.boughtWorkerSpeed + t.boughtWorkers + t.boughtTrampolineCapacity);
    EXPECT_EQ(n["TrampolineBought"], 3) << "Level 1's three trampolines";
    EXPECT_EQ(n["Win"], 1);
    // Coins in flight at the end have not landed yet.
    EXPECT_LE(n["CoinDrop"], t.coinsDropped);
    EXPECT_GE(n["CoinDrop"], t.coinsDropped - 10);
    for (const char* cue : {"Music", "ButtonPress", "PayCoin", "PumpFill", "TrampolineAir", "VisitorAngry"})
        EXPECT_GT(n[cue], 0) << cue;
}

TEST(SoundCuesPlay, PurchasesSoundWhenTheyHappenAndTheMusicStartsWithTheLevel)
{
    const Recorded& r = LevelOne();
    ASSERT_FALSE(r.heard.empty());
    EXPECT_EQ(r.heard.front().cue, "Music");
    EXPECT_LT(r.heard.front().time, 0.1);
    // Each trampoline pops up on the tick of its last coin.
    double lastTick = -1;
    int bought = 0;
    for (const Heard& h : r.heard)
    {
        if (h.cue == "PayCoin")
            lastTick = h.time;
        if (h.cue == "TrampolineBought")
        {
            ++bought;
            EXPECT_NEAR(h.time, lastTick, 1e-6) << "trampoline " << bought;
        }
    }
    // The win comes with the last trampoline.
    const auto win =
        std::find_if(r.heard.begin(), r.heard.end(), [](const Heard& h) { return h.cue == "Win"; });
    ASSERT_NE(win, r.heard.end());
    const auto last = std::find_if(r.heard.rbegin(), r.heard.rend(),
                                   [](const Heard& h) { return h.cue == "TrampolineBought"; });
    EXPECT_NEAR(win->time, last->time, 0.5);
}

TEST(SoundCuesPlay, BouncesFallOffWithDistanceAndAFullParkStaysWithinItsVoices)
{
    const Recorded& r = LevelOne();
    float loudest = 0, quietest = 1;
    for (const Heard& h : r.heard)
        if (h.cue == "VisitorBounce" && h.voiced)
        {
            loudest = std::max(loudest, h.gain);
            quietest = std::min(quietest, h.gain);
        }
    EXPECT_LE(loudest, 0.45f + 1e-4f);
    EXPECT_LT(quietest, loudest * 0.9f) << "bounces further from the camera are quieter";
}

TEST(SoundCuesPlay, TheMixHasThePurchaseAndPickUpSoundsExactlyWhereTheirEventsHappen)
{
    // The same minute twice, the second without the two cues: what differs is those cues alone.
    const auto dir = std::filesystem::temp_directory_path();
    const auto full = dir / ("tp-cues-full-" + std::to_string(::getpid()) + ".wav");
    const auto without = dir / ("tp-cues-without-" + std::to_string(::getpid()) + ".wav");
    const std::vector<Heard> heard = PlayMinute(full, {});
    PlayMinute(without, {"CoinPickUp", "TrampolineBought"});
    const std::vector<int16_t> a = ReadWav(full), b = ReadWav(without);
    std::filesystem::remove(full);
    std::filesystem::remove(without);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), size_t(60 * AudioSystem::SampleRate * 2));

    // Where each cue can be heard: from the start of the frame that played it (its mix covers that
    // frame's time) to the end of its sound.
    std::vector<std::pair<double, double>> spans;
    for (const Heard& h : heard)
        if (h.cue == "CoinPickUp" || h.cue == "TrampolineBought")
            spans.push_back({h.time - 1.0 / 60 - 1e-3, h.time + (h.cue == "CoinPickUp" ? 0.2 : 0.45)});
    ASSERT_GE(spans.size(), 10u);
    std::vector<bool> found(spans.size(), false);
    int strays = 0;
    for (size_t i = 0; i < a.size(); i += 2)
    {
        if (std::abs(int(a[i]) - int(b[i])) <= 40) // the limiter may round both a little apart
            continue;
        const double t = double(i / 2) / AudioSystem::SampleRate;
        bool inside = false;
        for (size_t k = 0; k < spans.size(); ++k)
            if (t >= spans[k].first && t <= spans[k].second)
            {
                inside = true;
                if (t <= spans[k].first + 0.05)
                    found[k] = true;
            }
        strays += !inside;
    }
    EXPECT_EQ(strays, 0) << "sound of those cues where none was played";
    EXPECT_EQ(std::count(found.begin(), found.end(), false), 0) << "a cue not heard when it was played";
}
