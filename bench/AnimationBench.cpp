// The animation pass: animators playing a looping clip on three child transforms and a blend
// shape (a park full of running visitors), and particle systems with full pools.
#include "AllocationCounter.hpp"

#include "platform/animation/Animation.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/scene/Scene.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace platform;

namespace
{
constexpr float FrameTime = 1.0f / 60.0f;

// Run: the body bobs, the legs swing, the belly shape breathes.
std::shared_ptr<AnimatorController> RunController()
{
    auto c = std::make_shared<AnimatorController>();
    c->parameters.push_back({"isRun", AnimatorParameterType::Bool, DataValue(true)});
    AnimationClipData run{"Run", true, {}};
    run.curves.push_back(
        {"Body", "localPosition.y", {{0, 0}, {0.15f, 0.06f}, {0.3f, 0}, {0.45f, 0.06f}, {0.6f, 0}}, true});
    run.curves.push_back({"Body/LegL", "localEulerAngles.x", {{0, 30}, {0.3f, -30}, {0.6f, 30}}, true});
    run.curves.push_back({"Body/LegR", "localEulerAngles.x", {{0, -30}, {0.3f, 30}, {0.6f, -30}}, true});
    run.curves.push_back({"Body", "blendShape[0]", {{0, 0}, {0.3f, 100}, {0.6f, 0}}, false});
    c->clips.push_back(run);
    c->states.push_back({"Idle", "", 1});
    c->states.push_back({"Run", "Run", 1});
    AnimatorTransitionData toRun{"Idle", "Run", {{"isRun", AnimatorConditionMode::True, 0}}, -1, 0.1f, false};
    c->transitions.push_back(toRun);
    std::string error = c->Compile();
    if (!error.empty())
        throw std::runtime_error(error);
    return c;
}

// Time per frame is the benchmark's own; the counter adds the cost of one item.
void Report(benchmark::State& state, int items, uint64_t allocsBefore, const char* perItem)
{
    // Read before the counters map allocates its own entries.
    const double allocs = double(bench::Allocations() - allocsBefore) / double(state.iterations());
    state.counters["allocs/frame"] = allocs;
    state.counters[perItem] = benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}

// The animators' share of a frame: Engine::Frame's step 7 alone.
void BM_AnimatorsAdvance(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    auto controller = RunController();
    for (int i = 0; i < n; ++i)
    {
        GameObject& root = engine.GetScene().CreateObject("Visitor");
        GameObject& body = engine.GetScene().CreateObject("Body", &root.transform());
        engine.GetScene().CreateObject("LegL", &body.transform());
        engine.GetScene().CreateObject("LegR", &body.transform());
        body.AddComponent<SkinnedMeshRenderer>().SetMesh("character");
        root.AddComponent<Animator>().SetController(controller);
    }
    engine.Frame(FrameTime); // binds, and crossfades into Run
    for (int i = 0; i < 10; ++i)
        engine.Frame(FrameTime);
    AnimationSystem& animation = engine.Animation();
    const uint64_t before = bench::Allocations();
    for (auto _ : state)
        animation.Advance(FrameTime);
    Report(state, n, before, "per_animator");
}
BENCHMARK(BM_AnimatorsAdvance)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Systems keeping their pools full: a looping stream with gravity.
void BM_ParticlesAdvance(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    for (int i = 0; i < n; ++i)
    {
        ParticleSystem& p = engine.GetScene().CreateObject("Dust").AddComponent<ParticleSystem>();
        p.looping = true;
        p.maxParticles = 100;
        p.lifetime = 1;
        p.emissionRate = 200;
        p.startSpeed = Vec2(1, 3);
        p.gravityModifier = 0.5f;
    }
    for (int i = 0; i < 90; ++i)
        engine.Frame(FrameTime);
    AnimationSystem& animation = engine.Animation();
    const uint64_t before = bench::Allocations();
    for (auto _ : state)
        animation.Advance(FrameTime);
    Report(state, n * 100, before, "per_particle");
}
BENCHMARK(BM_ParticlesAdvance)->Arg(100)->Unit(benchmark::kMicrosecond);
} // namespace
