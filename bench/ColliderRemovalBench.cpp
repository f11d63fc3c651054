// The cost of a collider leaving a crowded world (a coin picked up, a visitor gone) and of
// unloading the whole of it: 10,008 static trigger spheres in clusters of nine at one spot, each
// cluster all overlapping, 40,032 overlaps in all.
#include "platform/loop/Engine.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/scene/Scene.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace platform;

namespace
{
constexpr int Clusters = 1112;
constexpr int PerCluster = 9;

struct Sensor : Component
{
    int events = 0;
    void onVolumeEnter(Collider&) override { ++events; }
    void onVolumeExit(Collider&) override { ++events; }
};

std::vector<Collider*> BuildClusters(Engine& engine)
{
    Scene& scene = engine.GetScene();
    std::vector<Collider*> colliders;
    for (int k = 0; k < Clusters; ++k)
    {
        const Vec3 at{float(k % 34) * 4, 0, float(k / 34) * 4};
        for (int i = 0; i < PerCluster; ++i)
        {
            GameObject& o = scene.CreateObject("trigger");
            o.transform().SetPosition(at + Vec3{float(i) * 0.05f, 0, 0});
            auto& c = o.AddComponent<SphereCollider>();
            c.SetRadius(1);
            c.SetTrigger(true);
            o.AddComponent<Sensor>();
            colliders.push_back(&c);
        }
    }
    engine.Frame(0.02f);
    engine.Frame(0.02f);
    return colliders;
}

// One collider leaves (disabled: its exits are delivered at once); every thousand the ones gone
// come back, outside the timing.
void BM_ColliderLeavesCrowdedWorld(benchmark::State& state)
{
    Engine engine;
    std::vector<Collider*> colliders = BuildClusters(engine);
    const size_t overlaps = engine.Physics().OverlapCount();
    size_t next = 0;
    for (auto _ : state)
    {
        colliders[next * PerCluster % colliders.size()]->SetEnabled(false);
        if (++next % 1000 == 0)
        {
            state.PauseTiming();
            for (Collider* c : colliders)
                c->SetEnabled(true);
            engine.Frame(0.02f);
            state.ResumeTiming();
        }
    }
    state.counters["colliders"] = double(colliders.size());
    state.counters["overlaps"] = double(overlaps);
}
BENCHMARK(BM_ColliderLeavesCrowdedWorld)->Unit(benchmark::kMicrosecond);

// Nothing moves: the stays are carried from the step before, with no shape test.
void BM_StillTriggersStep(benchmark::State& state)
{
    Engine engine;
    BuildClusters(engine);
    for (auto _ : state)
        engine.Frame(0.02f);
    state.counters["overlaps"] = double(engine.Physics().OverlapCount());
}
BENCHMARK(BM_StillTriggersStep)->Unit(benchmark::kMicrosecond);

void BM_UnloadCrowdedWorld(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        BuildClusters(*engine);
        state.counters["overlaps"] = double(engine->Physics().OverlapCount());
        state.ResumeTiming();
        engine->GetScene().UnloadNonPersistent();
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UnloadCrowdedWorld)->Iterations(5)->Unit(benchmark::kMillisecond);
} // namespace
