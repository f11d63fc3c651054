// Cost of the tween update per running tween: the per-frame price of every float, offset and
// transform tween the game keeps alive (spinning coins, scrolling arrows, body scales).
#include "platform/loop/Engine.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/tween/TweenManager.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace platform;

constexpr float FrameTime = 1.0f / 60.0f;

void ReportPerTween(benchmark::State& state, int tweens)
{
    const double updates = static_cast<double>(state.iterations()) * tweens;
    state.SetItemsProcessed(static_cast<int64_t>(updates));
    state.counters["per_tween"] =
        benchmark::Counter(updates, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Float tweens through getter and setter, endless so that every frame does the full work.
void FloatTweens(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TweenManager tweens;
    std::vector<float> values(count);
    for (int i = 0; i < count; ++i)
    {
        float* v = &values[i];
        tweens.To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1.0f + 0.001f * i).SetLoops(-1);
    }
    tweens.Update(FrameTime);
    for (auto _ : state)
    {
        tweens.Update(FrameTime);
        benchmark::DoNotOptimize(values.data());
    }
    ReportPerTween(state, count);
}
BENCHMARK(FloatTweens)->Arg(10000);

// Full-turn spins of scene transforms, as every coin waiting on the ground runs.
void TransformSpins(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Engine engine;
    TweenManager& tweens = engine.Tweens();
    for (int i = 0; i < count; ++i)
    {
        GameObject& coin = engine.GetScene().CreateObject("coin");
        tweens.Rotate(coin.transform(), Vec3(0, 360, 0), 2.0f, RotateMode::FullTurn)
            .SetEase(Ease::Linear)
            .SetLoops(-1);
    }
    tweens.Update(FrameTime);
    for (auto _ : state)
        tweens.Update(FrameTime);
    ReportPerTween(state, count);
}
BENCHMARK(TransformSpins)->Arg(1000);

// Two-step sequences (scale and jump, as a dropped coin), restarted without end.
void Sequences(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Engine engine;
    TweenManager& tweens = engine.Tweens();
    for (int i = 0; i < count; ++i)
    {
        Transform& t = engine.GetScene().CreateObject("coin").transform();
        tweens.Sequence()
            .Append(tweens.Scale(t, 1.0f, 0.5f))
            .Join(tweens.Jump(t, Vec3(2, 0, 1), 1.5f, 1, 1.0f))
            .SetLoops(-1);
    }
    tweens.Update(FrameTime);
    for (auto _ : state)
        tweens.Update(FrameTime);
    ReportPerTween(state, count);
}
BENCHMARK(Sequences)->Arg(1000);
} // namespace
