// The cost of data files: loading a generated 2,000-object scene into an engine, parsing it alone,
// and instantiating a small template as the game does for every coin and visitor.
#include "AllocationCounter.hpp"

#include "platform/assets/AssetDatabase.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

using namespace platform;

namespace
{
// Together with BenchTag this gives the loader a mix of field kinds to fill: numbers, a vector,
// text, a flag, and references both to a Transform and to another registered component.
struct BenchMover : Component
{
    float speed = 1;
    int lane = 0;
    Vec3 offset;
    Ref<Transform> target;
};

struct BenchTag : Component
{
    std::string label;
    bool flag = false;
    Ref<BenchMover> peer;
};

// The names given here must match the "type" and field keys written by GenerateScene and by the
// coin template, or the data no longer describes these components.
void Register(Registry& r)
{
    r.AddComponent<BenchMover>("BenchMover")
        .Field("speed", &BenchMover::speed)
        .Range(0, 100)
        .Field("lane", &BenchMover::lane)
        .Field("offset", &BenchMover::offset)
        .Field("target", &BenchMover::target);
    r.AddComponent<BenchTag>("BenchTag")
        .Field("label", &BenchTag::label)
        .Field("flag", &BenchTag::flag)
        .Field("peer", &BenchTag::peer);
}

// Rows of 20 objects under 100 parents; every object refers to an earlier one.
std::string GenerateScene(int objects)
{
    std::string s = "{\"objects\": [\n";
    const int perGroup = 20;
    // The last group may be short: 45 objects make groups of 20, 20 and 5, because the inner loop
    // also stops at the total.
    for (int g = 0; g * perGroup < objects; ++g)
    {
        s += (g ? ",\n" : "") + std::string("{\"id\": \"g") + std::to_string(g) + "\", \"name\": \"Group" +
             std::to_string(g) + "\", \"children\": [\n";
        for (int i = 0; i < perGroup && g * perGroup + i < objects; ++i)
        {
            const int n = g * perGroup + i;
            // Halving spreads the references across groups: object 123 sits in group 6 and its
            // peer is object 61 in group 3. Object 0 has nothing before it and names itself.
            const int earlier = n > 0 ? n / 2 : 0;
            // Objects lie on a grid 50 wide, so object 123 stands at x 23, z 2. The comma goes
            // before each entry but the first, since JSON allows none after the last.
            s += (i ? ",\n" : "") + std::string("  {\"id\": \"o") + std::to_string(n) +
                 "\", \"name\": \"Obj" + std::to_string(n) + "\", \"position\": [" + std::to_string(n % 50) +
                 ", 0, " + std::to_string(n / 50) + "], \"components\": [" +
                 "{\"type\": \"BenchMover\", \"speed\": 3.5, \"lane\": " + std::to_string(n % 4) +
                 ", \"offset\": [0, 1, 0], \"target\": \"#g" + std::to_string(g) + "\"}, " +
                 "{\"type\": \"BenchTag\", \"label\": \"tag" + std::to_string(n) +
                 "\", \"flag\": true, \"peer\": \"#o" + std::to_string(earlier) + "\"}]}";
        }
        s += "]}";
    }
    return s + "\n]}\n";
}

// The reader keeps a reference to the map, not a copy, so the map must outlive every load the
// engine makes. Callers declare it before the engine, which is then destroyed first.
void UseFiles(Engine& engine, const std::map<std::string, std::string>& files)
{
    engine.Assets().SetFileReader(
        [&files](const std::string& path, std::string& text, std::string& error)
        {
            auto it = files.find(path);
            if (it == files.end())
            {
                error = "missing";
                return false;
            }
            text = it->second;
            return true;
        });
    Register(engine.Assets().Types());
}

void BM_LoadScene(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::map<std::string, std::string> files{{"build.json", R"({"scenes": ["scenes/Big.json"]})"},
                                             {"scenes/Big.json", GenerateScene(n)}};
    Engine engine;
    UseFiles(engine, files);
    // The untimed first load proves that the generated text is accepted, and leaves a scene in
    // place so that every timed load replaces one of the same size.
    if (!engine.LoadSceneNow(0))
    {
        state.SkipWithError("the generated scene does not load");
        return;
    }
    for (auto _ : state)
        engine.LoadSceneNow(0); // builds the new copy, then unloads the old one
    // Groups are objects as well: an argument of 2,000 writes 2,100 objects into the file.
    state.counters["objects"] = double(engine.GetScene().ObjectCount());
    state.counters["bytes"] = double(files["scenes/Big.json"].size());
}
BENCHMARK(BM_LoadScene)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ParseScene(benchmark::State& state)
{
    const std::string text = GenerateScene(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        // Declared inside the loop so that each pass parses into an empty value; freeing the
        // parsed tree is therefore part of the time.
        DataValue v;
        std::string error;
        benchmark::DoNotOptimize(ParseJson(text, v, error));
    }
}
BENCHMARK(BM_ParseScene)->Arg(2000)->Unit(benchmark::kMillisecond);

// A coin-sized template: a root with two components and a child it refers to.
void BM_InstantiateTemplate(benchmark::State& state)
{
    // References run both ways: the root's mover points down to the child by its id, and the
    // child's tag points up to the root, which has no id and is referred to by its name.
    std::map<std::string, std::string> files{{"templates/Coin.json", R"({"name": "Coin", "components": [
            {"type": "BenchMover", "speed": 2, "target": "#mesh"},
            {"type": "BenchTag", "label": "coin"}],
          "children": [{"id": "mesh", "name": "Mesh", "components": [{"type": "BenchTag", "peer": "#Coin"}]}]})"}};
    Engine engine;
    UseFiles(engine, files);
    std::string error;
    // Loaded once, ahead of the allocation count, so reading and parsing the file do not weigh on
    // the cost of a copy.
    TemplateRef tpl = engine.Assets().LoadTemplate("templates/Coin.json", error);
    Scene& scene = engine.GetScene();
    uint64_t before = bench::Allocations();
    for (auto _ : state)
    {
        GameObject* coin = Instantiate(scene, tpl, Vec3(1, 0, 1), Quat());
        scene.Destroy(coin);
        // Flushing in every pass keeps destroyed coins from piling up over the run. The time and
        // allocs/copy thus cover a coin's whole life, removal included.
        scene.FlushDestroyed();
    }
    state.counters["allocs/copy"] = double(bench::Allocations() - before) / double(state.iterations());
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);
} // namespace
