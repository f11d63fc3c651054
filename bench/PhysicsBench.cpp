// The cost of one physics step in a crowded park: static props, trigger zones, and a few
// hundred walking bodies that stand on the floor, bump into props and carry a trigger each.
#include "AllocationCounter.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/scene/Scene.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

using namespace platform;

namespace
{
// Walks in a straight line and turns back at the edge of the park, keeping its fall.
struct Walker : Component
{
    Vec3 heading;
    float half = 100;
    void onPhysicsStep() override
    {
        Rigidbody* rb = GetComponent<Rigidbody>();
        Vec3 p = transform().Position();
        if ((p.x > half - 2 && heading.x > 0) || (p.x < -half + 2 && heading.x < 0))
            heading.x = -heading.x;
        if ((p.z > half - 2 && heading.z > 0) || (p.z < -half + 2 && heading.z < 0))
            heading.z = -heading.z;
        rb->velocity = {heading.x, rb->velocity.y, heading.z};
    }
};

struct Sensor : Component
{
    int events = 0;
    void onVolumeEnter(Collider&) override { ++events; }
    void onVolumeExit(Collider&) override { ++events; }
};

// `colliders` in all: one floor, 300 walkers per 5,000 with a capsule and a trigger each,
// 500 trigger zones per 5,000, the rest static boxes; the park grows to keep the density of
// 5,000 on 200 × 200 m.
void BuildPark(Engine& engine, int colliders)
{
    Scene& scene = engine.GetScene();
    std::mt19937 rng(7);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    float scale = std::sqrt(float(colliders) / 5000.0f);
    float half = 100 * scale;
    int walkers = colliders * 300 / 5000;
    int zones = colliders / 10;
    int props = colliders - 1 - 2 * walkers - zones;

    GameObject& park = scene.CreateObject("park");
    GameObject& floor = scene.CreateObject("floor", &park.transform());
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({2 * half, 1, 2 * half});
    for (int i = 0; i < props; ++i)
    {
        GameObject& o = scene.CreateObject("prop", &park.transform());
        Vec3 size{uni(0.5f, 3), uni(0.5f, 3), uni(0.5f, 3)};
        o.transform().SetPosition({uni(-half, half), size.y * 0.5f, uni(-half, half)});
        o.transform().SetEulerAngles({0, (i % 4) * 30.0f, 0});
        o.AddComponent<BoxCollider>().SetSize(size);
    }
    for (int i = 0; i < zones; ++i)
    {
        GameObject& o = scene.CreateObject("zone", &park.transform());
        o.transform().SetPosition({uni(-half, half), 1, uni(-half, half)});
        if (i % 2)
        {
            auto& c = o.AddComponent<BoxCollider>();
            c.SetSize({uni(1, 4), 2, uni(1, 4)});
            c.SetTrigger(true);
        }
        else
        {
            auto& c = o.AddComponent<SphereCollider>();
            c.SetRadius(uni(0.5f, 2));
            c.SetTrigger(true);
        }
        o.AddComponent<Sensor>();
    }
    for (int i = 0; i < walkers; ++i)
    {
        GameObject& o = scene.CreateObject("walker");
        o.transform().SetPosition({uni(-half, half), 0.9f, uni(-half, half)});
        auto& capsule = o.AddComponent<CapsuleCollider>();
        capsule.SetRadius(0.3f);
        capsule.SetHeight(1.8f);
        o.AddComponent<Rigidbody>();
        float angle = uni(0, 2 * Pi);
        auto& w = o.AddComponent<Walker>();
        w.heading = Vec3{std::sin(angle), 0, std::cos(angle)} * 3.0f;
        w.half = half;
        GameObject& reach = scene.CreateObject("reach", &o.transform());
        auto& t = reach.AddComponent<SphereCollider>();
        t.SetRadius(0.8f);
        t.SetTrigger(true);
        reach.AddComponent<Sensor>();
    }
}

// One frame of exactly one physics step.
void BM_PhysicsStepPark(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    BuildPark(engine, n);
    for (int i = 0; i < 100; ++i) // settle on the floor, fill the pair tables
        engine.Frame(0.02f);
    uint64_t before = bench::Allocations();
    for (auto _ : state)
        engine.Frame(0.02f);
    state.counters["allocs/step"] = double(bench::Allocations() - before) / double(state.iterations());
    state.counters["colliders"] = double(engine.Physics().ColliderCount());
    state.counters["overlaps"] = double(engine.Physics().OverlapCount());
    state.counters["per-collider"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStepPark)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_RaycastAcrossPark(benchmark::State& state)
{
    Engine engine;
    BuildPark(engine, 5000);
    engine.Frame(0.02f);
    for (auto _ : state)
    {
        auto hit = engine.Physics().Raycast({-99, 1, -99}, {1, 0, 1});
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_RaycastAcrossPark)->Unit(benchmark::kMicrosecond);
} // namespace
