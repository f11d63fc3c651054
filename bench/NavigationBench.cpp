// The crowd's update with 500 agents criss-crossing a 60 × 60 m park with trampolines and
// posts in it, per avoidance quality; the mesh build of that park, and of a 240 × 300 m park as
// densely furnished, per tile size and thread count.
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

// A floor of 2·halfX × 2·halfZ m with, for every 9 × 9 m of it, a trampoline (a turned box) and
// two thirds of a round post.
void BuildPark(Engine& engine, float halfX = Half, float halfZ = Half)
{
    Scene& scene = engine.GetScene();
    std::mt19937 rng(11);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    GameObject& floor = scene.CreateObject("floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    auto& ground = floor.AddComponent<BoxCollider>();
    ground.SetSize({2 * halfX, 1, 2 * halfZ});
    ground.isWalkable = true;
    const int across = int(2 * halfX / 9), deep = int(2 * halfZ / 9);
    for (int i = 0; i < across * deep; ++i)
    {
        GameObject& o = scene.CreateObject("trampoline");
        o.transform().SetPosition({(float(i % across) - float(across - 1) / 2) * 9 + uni(-1, 1), 0.5f,
                                   (float(i / across) - float(deep - 1) / 2) * 9 + uni(-1, 1)});
        o.transform().SetEulerAngles({0, uni(0, 90), 0});
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize({uni(2, 3.5f), 1, uni(2, 3.5f)});
        box.isObstacle = true;
    }
    for (int i = 0; i < across * deep * 2 / 3; ++i)
    {
        GameObject& o = scene.CreateObject("post");
        o.transform().SetPosition({uni(-halfX + 3, halfX - 3), 1, uni(-halfZ + 3, halfZ - 3)});
        auto& post = o.AddComponent<CapsuleCollider>();
        post.SetRadius(0.3f);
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

// Wall time is what the player waits for at the load; tile size 300 m is the single piece. The
// third figure is the cell size in centimetres: a park this large can take coarser cells (its
// scene's NavMeshSurface says so), which cuts the rasterisation by the square. The last two are
// the cheaper choices a flat park can take: no detail mesh, and monotone regions (1).
void BM_NavMeshBuildBigPark(benchmark::State& state)
{
    LogCapture quiet;
    Engine engine;
    BuildPark(engine, 120, 150);
    NavMeshSettings settings = engine.Navigation().Settings();
    settings.tileSize = float(state.range(0));
    settings.buildThreads = int(state.range(1));
    settings.cellSize = float(state.range(2)) / 100.0f;
    settings.detailMesh = state.range(3) != 0;
    settings.partition = static_cast<NavMeshPartition>(state.range(4));
    engine.Navigation().SetSettings(settings);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.Navigation().Rebuild());
    const NavMeshInfo& info = engine.Navigation().MeshInfo();
    state.counters["polygons"] = double(info.polygons);
    state.counters["tiles"] = double(info.tiles);
}
BENCHMARK(BM_NavMeshBuildBigPark)
    ->ArgNames({"tile", "threads", "cellCm", "detail", "partition"})
    ->Args({300, 1, 20, 1, 0})
    ->ArgsProduct({{32, 64}, {1, 2, 4, 8}, {20}, {1}, {0}})
    ->ArgsProduct({{24, 32, 48}, {8}, {30, 40}, {1}, {0}})
    ->ArgsProduct({{32}, {1, 2, 8}, {20}, {0}, {0, 1}})
    ->Args({24, 2, 30, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
