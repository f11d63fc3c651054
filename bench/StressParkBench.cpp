// Simulated frames, headless, at the fixed frame time, with no renderer:
//   StressParkFrame/N   the stress park cut to N% of its blocks and coins (25, 50, 100): 100%
//                       is 100 trampolines, 1,000 visitors, 100 workers and 10,000 coins. The
//                       park is played two seconds in (every visitor walking or jumping) before
//                       the frames are timed; the growth from 50 to 100 should stay near 2x.
//   AutoplayLevel1Frame Level 1 played by the autoplay bot from a fresh store, timed from the
//                       start panel on: the game and the bot together.
// Each reports the mean and the 95th percentile of a frame; sim/wall is simulated seconds per
// wall second at that mean.
#include "FrameTimes.hpp"

#include "app/App.hpp"
#include "app/Autoplay.hpp"
#include "common/Random.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/navigation/NavigationSystem.hpp"
#include "platform/scene/Scene.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace platform;

namespace
{
constexpr float Dt = 1.0f / 60;

// The number after `key` in `line`, or -1.
int NumberAfter(const std::string& line, const std::string& key)
{
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return -1;
    size_t end = at + key.size();
    int n = 0;
    bool any = false;
    for (; end < line.size() && line[end] >= '0' && line[end] <= '9'; ++end, any = true)
        n = n * 10 + (line[end] - '0');
    return any ? n : -1;
}

// The shipped stress park with only the first `percent`% of its blocks, each with its trampolines,
// queue, pump, workers and coins: the file holds one object a line, a block's with ids "blockN...".
std::string PartPark(int percent)
{
    std::ifstream in(TP_SOURCE_ASSETS "/scenes/StressPark.json");
    std::vector<std::string> lines, kept;
    int blocks = 0;
    for (std::string line; std::getline(in, line);)
    {
        lines.push_back(line);
        blocks = std::max(blocks, NumberAfter(line, "\"id\": \"block"));
    }
    for (const std::string& line : lines)
    {
        if (line.rfind("    {", 0) != 0)
            continue;
        const int block = NumberAfter(line, "\"id\": \"block");
        if (block > 0 && block * 100 > blocks * percent)
            continue;
        kept.push_back(line.back() == ',' ? line.substr(0, line.size() - 1) : line);
    }
    std::string out = "{\"objects\": [\n";
    for (size_t i = 0; i < kept.size(); ++i)
        out += kept[i] + (i + 1 < kept.size() ? ",\n" : "\n");
    return out + "]}\n";
}

// The timed frame, kept out of line so that a profiler can collect it alone:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*StressParkTimedFrame*' ...
[[gnu::noinline]] void StressParkTimedFrame(Engine& engine)
{
    engine.Frame(Dt);
}

template <class Step>
void TimeFrames(benchmark::State& state, Step&& step)
{
    std::vector<double> ms;
    ms.reserve(size_t(state.max_iterations));
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        step();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000.0);
    }
    if (const double mean = bench::ReportFrameTimes(state, ms); mean > 0)
        state.counters["sim/wall"] = Dt * 1000.0 / mean;
}

void BM_StressParkFrame(benchmark::State& state)
{
    const int percent = int(state.range(0));
    std::map<std::string, std::string> files{
        {"build.json", R"({"scenes": ["scenes/Park.json"]})"},
        {"scenes/Park.json", PartPark(percent)},
    };
    LogCapture quiet; // the workers of a full park say "fail" every tick
    EngineOptions eo;
    eo.assetsDir = TP_SOURCE_ASSETS;
    Engine engine(eo);
    RegisterGameTypes(engine);
    engine.Assets().SetFileReader(
        AssetDatabase::MemoryReader(files, AssetDatabase::DiskReader(TP_SOURCE_ASSETS)));
    Random::Global().Seed(1);
    if (!engine.LoadSceneNow("Park"))
    {
        state.SkipWithError("the part park did not load");
        return;
    }
    for (int i = 0; i < 120; ++i)
        engine.Frame(Dt);
    TimeFrames(state, [&] { StressParkTimedFrame(engine); });
    state.counters["objects"] = double(engine.GetScene().Objects().size());
    // Agents Detour steps: the others are parked or off the crowd (jumping).
    state.counters["crowd"] = double(engine.Navigation().CrowdAgentCount());
    engine.Shutdown();
}
// 300 frames: five seconds of play.
BENCHMARK(BM_StressParkFrame)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_AutoplayLevel1Frame(benchmark::State& state)
{
    LogCapture quiet;
    EngineOptions eo;
    eo.assetsDir = TP_SOURCE_ASSETS;
    Engine engine(eo);
    RegisterGameTypes(engine);
    Random::Global().Seed(1);
    if (!engine.LoadSceneNow("Level1"))
    {
        state.SkipWithError("Level1 did not load");
        return;
    }
    AutoplayBot bot;
    TimeFrames(state,
               [&]
               {
                   bot.BeforeFrame(engine, Dt);
                   engine.Frame(Dt);
               });
    engine.Shutdown();
}
// Two minutes of play: the start, the first purchases, pumping and the first visitors.
BENCHMARK(BM_AutoplayLevel1Frame)->Iterations(7200)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace
