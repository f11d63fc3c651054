// The cost of the frame loop itself: hook dispatch and routine resumption.
#include "AllocationCounter.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/routines/RoutineScheduler.hpp"
#include "platform/scene/Scene.hpp"

#include <benchmark/benchmark.h>

using namespace platform;

namespace
{
// Both hooks only bump a counter, so what is timed is close to the cost of the calls themselves.
struct Ticking : Component
{
    int frames = 0;
    int steps = 0;
    void onFrame() override { ++frames; }
    void onPhysicsStep() override { ++steps; }
};

struct Idle : Component
{
    // Never finishes: each resumption goes once round the loop and suspends again, so the number
    // of waiting routines stays the same for the whole run.
    Routine Loop()
    {
        while (true)
            co_await NextFrame();
    }
};

// One frame of exactly one physics step: each component takes two hook calls.
void BM_FrameWithHooks(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    for (int i = 0; i < n; ++i)
        engine.GetScene().CreateObject("o").AddComponent<Ticking>();
    // These two frames run before the allocation count is read, so what starting the components
    // allocates stays out of the per-frame figure.
    engine.Frame(0.02f); // starts
    engine.Frame(0.02f);
    uint64_t before = bench::Allocations();
    for (auto _ : state)
        engine.Frame(0.02f);
    state.counters["allocs/frame"] = double(bench::Allocations() - before) / double(state.iterations());
    // An inverted rate is time divided by items: 10,000 components make 20,000 hook calls a frame,
    // so a 1 ms frame reads as 50 ns per hook.
    state.counters["hook"] = benchmark::Counter(2.0 * n, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithHooks)->Arg(10000);

void BM_RoutinesWaitingAFrame(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    auto& host = engine.GetScene().CreateObject("host").AddComponent<Idle>();
    // All the routines belong to one component, which keeps the object count at one and leaves
    // resumption as the main cost.
    for (int i = 0; i < n; ++i)
        host.StartRoutine(host.Loop());
    engine.Frame(0.02f);
    engine.Frame(0.02f);
    uint64_t before = bench::Allocations();
    for (auto _ : state)
        engine.Frame(0.02f);
    state.counters["allocs/frame"] = double(bench::Allocations() - before) / double(state.iterations());
    state.counters["resume"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutinesWaitingAFrame)->Arg(10000);
} // namespace
