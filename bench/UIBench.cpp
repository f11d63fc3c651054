// Cost of the input and UI passes over a game's HUD: five panels of eight elements (images,
// labels, buttons) over a whole-screen joystick, idle, with a finger dragging the stick, and
// with taps that go through the raycast to a button.
#include "AllocationCounter.hpp"

#include "platform/input/InputSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/UISystem.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace platform;

constexpr float FrameTime = 1.0f / 60.0f;

void BuildHud(Engine& engine)
{
    Scene& s = engine.GetScene();
    GameObject& canvas = s.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    s.CreateObject("Joystick", &canvas.transform()).AddComponent<Joystick>();
    for (int p = 0; p < 5; ++p)
    {
        GameObject& panel = s.CreateObject("Panel", &canvas.transform());
        auto& prt = panel.AddComponent<RectTransform>();
        prt.SetSizeDelta({900, 300});
        prt.SetAnchoredPosition({0, 600.0f - 300.0f * p});
        panel.AddComponent<CanvasGroup>();
        for (int e = 0; e < 8; ++e)
        {
            GameObject& o = s.CreateObject("Element", &panel.transform());
            auto& rt = o.AddComponent<RectTransform>();
            rt.SetSizeDelta({100, 100});
            rt.SetAnchoredPosition({-400.0f + 110.0f * e, 0});
            if (e % 3 == 0)
                o.AddComponent<Text>().SetText("123");
            else
                o.AddComponent<Image>();
            if (e % 3 == 1)
                o.AddComponent<Button>();
        }
    }
    engine.Frame(FrameTime);
}

void Report(benchmark::State& state, uint64_t allocations)
{
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(allocations) / double(state.iterations()), benchmark::Counter::kAvgThreads);
}

void IdleHudFrame(benchmark::State& state)
{
    Engine engine;
    BuildHud(engine);
    const uint64_t before = bench::Allocations();
    for (auto _ : state)
        engine.Frame(FrameTime);
    Report(state, bench::Allocations() - before);
}
BENCHMARK(IdleHudFrame);

void DraggingTheStick(benchmark::State& state)
{
    Engine engine;
    BuildHud(engine);
    InputSystem& in = engine.Input();
    in.Push(InputEvent::PointerDown({100, 40}));
    engine.Frame(FrameTime);
    float x = 100;
    const uint64_t before = bench::Allocations();
    for (auto _ : state)
    {
        x = x > 160 ? 100 : x + 1;
        in.Push(InputEvent::PointerMove({x, 40}));
        engine.Frame(FrameTime);
    }
    Report(state, bench::Allocations() - before);
}
BENCHMARK(DraggingTheStick);

// A press and a release on a button each frame: two raycasts over the whole HUD and a click.
void TappingAButton(benchmark::State& state)
{
    Engine engine;
    BuildHud(engine);
    InputSystem& in = engine.Input();
    const Vec2 button(125, 780); // the second element of the first panel
    int clicks = 0;
    for (const auto& o : engine.GetScene().Objects())
        if (Button* b = o->GetComponent<Button>())
            b->OnClick().AddListener([&clicks] { ++clicks; });
    const uint64_t before = bench::Allocations();
    for (auto _ : state)
    {
        in.Push(InputEvent::PointerDown(button));
        in.Push(InputEvent::PointerUp(button));
        engine.Frame(FrameTime);
    }
    Report(state, bench::Allocations() - before);
    if (clicks != int(state.iterations()))
        state.SkipWithError("the taps missed the button");
}
BENCHMARK(TappingAButton);
// What a renderer asks for every frame: the HUD's graphics in draw order with their corners.
void HudDrawList(benchmark::State& state)
{
    Engine engine;
    BuildHud(engine);
    std::vector<UIDrawItem> items;
    engine.UI().BuildDrawList(items);
    const uint64_t before = bench::Allocations();
    for (auto _ : state)
    {
        engine.UI().BuildDrawList(items);
        benchmark::DoNotOptimize(items.data());
    }
    Report(state, bench::Allocations() - before);
}
BENCHMARK(HudDrawList);
} // namespace
