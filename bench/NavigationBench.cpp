// The crowd's update with 500 agents criss-crossing a 60 × 60 m park with trampolines and
// posts in it, per avoidance quality; and the mesh build of that park.
#include "AllocationCounter.hpp"

#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/navigation/Navigation.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/scene/Scene.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace platform;

namespace
{
constexpr float Half = 30;

// A floor, 36 trampolines (turned boxes) on a grid and 24 round posts between them.
void BuildPark(Engine& engine)
{
    Scene& scene = engine.GetScene();
    std::mt19937 rng(11);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    GameObject& floor = scene.CreateObject("floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    auto& ground = floor.AddComponent<BoxCollider>();
    ground.size = {2 * Half, 1, 2 * Half};
    ground.isWalkable = true;
    for (int i = 0; i < 36; ++i)
    {
        GameObject& o = scene.CreateObject("trampoline");
        o.transform().SetPosition(
            {(float(i % 6) - 2.5f) * 9 + uni(-1, 1), 0.5f, (float(i / 6) - 2.5f) * 9 + uni(-1, 1)});
        o.transform().SetEulerAngles({0, uni(0, 90), 0});
        auto& box = o.AddComponent<BoxCollider>();
        box.size = {uni(2, 3.5f), 1, uni(2, 3.5f)};
        box.isObstacle = true;
    }
    for (int i = 0; i < 24; ++i)
    {
        GameObject& o = scene.CreateObject("post");
        o.transform().SetPosition({uni(-Half + 3, Half - 3), 1, uni(-Half + 3, Half - 3)});
        auto& post = o.AddComponent<CapsuleCollider>();
        post.radius = 0.3f;
        post.isObstacle = true;
    }
}

Vec3 RandomPoint(const NavigationSystem& nav, std::mt19937& rng)
{
    std::uniform_real_distribution<float> uni(-Half + 1, Half - 1);
    Vec3 p;
    while (!nav.SamplePosition({uni(rng), 0, uni(rng)}, p))
    {
    }
    return p;
}

void BM_NavMeshBuildPark(benchmark::State& state)
{
    LogCapture quiet;
    Engine engine;
    BuildPark(engine);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.Navigation().Rebuild());
    state.counters["polygons"] = double(engine.Navigation().MeshInfo().polygons);
}
BENCHMARK(BM_NavMeshBuildPark)->Unit(benchmark::kMillisecond);

// One crowd update of `agents` agents of one avoidance quality, each sent to a new random point
// of the park whenever it arrives.
void BM_CrowdUpdate(benchmark::State& state)
{
    LogCapture quiet;
    const auto quality = static_cast<AvoidanceQuality>(state.range(0));
    const int count = int(state.range(1));
    Engine engine;
    BuildPark(engine);
    NavigationSystem& nav = engine.Navigation();
    nav.Rebuild();
    std::mt19937 rng(5);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < count; ++i)
    {
        GameObject& o = engine.GetScene().CreateObject("visitor");
        o.transform().SetPosition(RandomPoint(nav, rng));
        auto& agent = o.AddComponent<NavMeshAgent>();
        agent.avoidanceQuality = quality;
        agent.SetDestination(RandomPoint(nav, rng));
        agents.push_back(&agent);
    }
    int arrivals = 0;
    auto update = [&]
    {
        nav.Advance(0.02f);
        for (NavMeshAgent* a : agents)
            if (a->HasArrived())
            {
                a->SetDestination(RandomPoint(nav, rng));
                ++arrivals;
            }
    };
    for (int i = 0; i < 250; ++i) // 5 s: paths planned, the crowd spread out and walking
        update();
    arrivals = 0;
    uint64_t before = bench::Allocations();
    for (auto _ : state)
        update();
    const double allocs = double(bench::Allocations() - before) / double(state.iterations());
    // Walking slower than a tenth of their speed without having arrived: a jammed crowd
    // shows here, and in fewer arrivals.
    int stalled = 0;
    for (NavMeshAgent* a : agents)
        if (!a->HasArrived() && a->Velocity().Length() < 0.1f * a->speed)
            ++stalled;
    state.counters["stalled"] = stalled;
    state.counters["allocs/update"] = allocs;
    state.counters["arrivals/s"] = double(arrivals) / (double(state.iterations()) * 0.02);
    state.counters["per-agent"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdUpdate)
    ->ArgNames({"quality", "agents"})
    ->ArgsProduct({{0, 1, 2, 3}, {500}})
    ->Unit(benchmark::kMicrosecond);
} // namespace
