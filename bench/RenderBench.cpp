// Drawing a frame: a park of about 300 meshes (floor, paths, fence, trampolines, characters,
// coins, trees) and a little UI at 540 x 960, offscreen, with whatever GL the machine has (Mesa's
// software rasteriser here). Skipped when no GL context can be made. RenderListPark is the
// headless step of the same frame alone (no GL): building its render list.
//
// TP_RENDER_OUT=DIR keeps the benchmarked frame as DIR/park.png.
#include "AllocationCounter.hpp"

#include "platform/backends/Backend.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/GLRenderer.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderListBuilder.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/UISystem.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace platform;

namespace
{
// Builds one fixed scene through a shared builder and measures it in two ways, as complete GL
// draws and as render list builds on the CPU. Both benchmarks run the same sequence: make an
// Engine, fill its scene with Build, run one engine frame, do one untimed pass, then time repeats
// of that pass. The engine is not advanced inside either loop, so each iteration works on the same
// unmoving scene. Build places everything by loop index arithmetic with no random source, which
// keeps runs comparable.
class Park
{
public:
    explicit Park(Engine& e) : engine_(e) {}

    // Goes up by one per Mesh call; Build brings it to 301. The benchmarks report the count from
    // the renderer's or list's own stats instead.
    int meshes = 0;

    // R must offer SetMesh and material(). The mesh name doubles as the object's name, and the
    // returned reference lets the caller go on to set blend shape weights.
    template <class R = MeshRenderer>
    R& Mesh(const char* mesh, Vec3 p, Vec3 s, Color c, Vec3 euler = {})
    {
        GameObject& o = engine_.GetScene().CreateObject(mesh);
        o.transform().SetPosition(p);
        o.transform().SetEulerAngles(euler);
        o.transform().SetLocalScale(s);
        auto& r = o.AddComponent<R>();
        r.SetMesh(mesh);
        r.material().SetColor(c);
        ++meshes;
        return r;
    }

    void Build()
    {
        GameObject& cam = engine_.GetScene().CreateObject("Camera");
        cam.transform().SetPosition({0, 11, -7});
        cam.transform().LookAt(Vec3(0, 0, 4));
        cam.AddComponent<Camera>().backgroundColor = Color(0.56f, 0.8f, 0.96f);

        const Color grass(0.52f, 0.8f, 0.36f), path(0.96f, 0.87f, 0.68f), wood(0.97f, 0.78f, 0.5f);
        Mesh("box", {0, -0.5f, 6}, {40, 1, 40}, grass);
        Mesh("box", {0, 0.01f, 6}, {2.2f, 0.02f, 24}, path);
        // The cross paths sit 0.001 above the long path, so that where they overlap the top faces
        // are not in one plane and do not flicker.
        Mesh("box", {0, 0.011f, 5}, {11, 0.02f, 1.6f}, path);
        Mesh("box", {0, 0.011f, 9.2f}, {11, 0.02f, 1.6f}, path);

        // The fence round three sides, posts and two rails.
        for (int i = 0; i <= 18; ++i)
            for (float side : {-6.0f, 6.0f})
                Mesh("box", {side, 0.35f, -2 + float(i)}, {0.16f, 0.7f, 0.16f}, wood);
        // The back row runs from x -6 to 6 at z 16, where the side rows also end (-2 + 18).
        for (int i = 0; i <= 12; ++i)
            Mesh("box", {-6 + float(i), 0.35f, 16}, {0.16f, 0.7f, 0.16f}, wood);
        // Centre 7 and length 18 make the side rails span z -2 to 16, the same as their posts.
        for (float side : {-6.0f, 6.0f})
            for (float y : {0.25f, 0.55f})
                Mesh("box", {side, y, 7}, {0.08f, 0.08f, 18}, wood);
        for (float y : {0.25f, 0.55f})
            Mesh("box", {0, y, 16}, {12, 0.08f, 0.08f}, wood);

        // Round trampolines with coloured frames.
        const Color frames[] = {{0.98f, 0.36f, 0.36f}, {0.3f, 0.6f, 1.0f},   {1.0f, 0.8f, 0.2f},
                                {0.6f, 0.45f, 0.95f},  {0.3f, 0.85f, 0.65f}, {1.0f, 0.55f, 0.25f}};
        // Counts trampolines across both loops, picking the frame colour and how far the bed is
        // deformed.
        int k = 0;
        for (float z : {3.0f, 7.2f, 11.4f})
            for (float x : {-3.3f, 3.3f})
            {
                const Color f = frames[k % 6];
                Mesh("torus", {x, 0.42f, z}, {2.4f, 2.4f, 2.4f}, f);
                auto& bed = Mesh<SkinnedMeshRenderer>("trampolineBed", {x, 0.36f, z}, {1.9f, 1.9f, 1.9f},
                                                      Color(0.22f, 0.3f, 0.48f));
                // Weights cycle through 0, 50 and 100, so the beds cover flat, half and full
                // deformation.
                bed.SetBlendShapeWeight(0, float(k % 3) * 50);
                for (int leg = 0; leg < 6; ++leg)
                {
                    // Six legs stand 60 degrees apart on a circle of radius 0.95, half the bed's
                    // scale of 1.9.
                    const float a = float(leg) / 6 * 2 * Pi;
                    Mesh("cylinder", {x + std::cos(a) * 0.95f, 0.18f, z + std::sin(a) * 0.95f},
                         {0.1f, 0.36f, 0.1f}, Color(0.9f, 0.9f, 0.92f));
                }
                ++k;
            }

        // The pump: a machine with a piston and three indicator lights.
        Mesh("box", {0, 0.45f, 14}, {1.6f, 0.9f, 1.2f}, Color(0.45f, 0.55f, 0.7f));
        Mesh("cylinder", {0, 1.3f, 14}, {0.55f, 0.9f, 0.55f}, Color(0.95f, 0.35f, 0.3f));
        // The lights are centred on the pump's front face: 14 less half the depth of 1.2 is 13.4.
        // The first two are green and the last grey.
        for (int i = 0; i < 3; ++i)
            Mesh("sphere", {-0.45f + 0.45f * float(i), 0.95f, 13.4f}, {0.22f, 0.22f, 0.22f},
                 i < 2 ? Color(0.3f, 0.95f, 0.4f) : Color(0.7f, 0.7f, 0.7f));

        // Visitors in distinct skins, some of them puffed up, and the player.
        const Color skins[] = {{1.0f, 0.55f, 0.6f}, {0.55f, 0.8f, 1.0f}, {1.0f, 0.85f, 0.4f},
                               {0.7f, 0.6f, 1.0f},  {0.5f, 0.9f, 0.7f},  {1.0f, 0.65f, 0.35f},
                               {0.9f, 0.9f, 0.95f}};
        for (int i = 0; i < 24; ++i)
        {
            // Four columns by six rows, with odd rows shifted by 0.3. Visitor 5 is column 1 of row
            // 1: x = -0.4 + 0.3 = -0.1, z = 3.7, and its yaw is 180 + 5 - 30 = 155.
            const float x = -1.2f + float(i % 4) * 0.8f, z = 1.5f + float(i / 4) * 2.2f;
            auto& v = Mesh<SkinnedMeshRenderer>("character", {x + ((i / 4) % 2 ? 0.3f : 0.0f), 0, z},
                                                {1.3f, 1.3f, 1.3f}, skins[i % 7],
                                                {0, 180.0f + float(i * 37 % 60) - 30, 0});
            // The last factor is 1 for every third visitor and 0 for the others, so eight of the
            // 24 are deformed. Visitor 3 gets (39 + 29) % 100 = 68 for shape 1; visitor 5 gets 0
            // for all four.
            for (int s = 0; s < 4; ++s)
                v.SetBlendShapeWeight(s, float((i * 13 + s * 29) % 100) * float(i % 3 == 0));
        }
        auto& player = Mesh<SkinnedMeshRenderer>("character", {0.2f, 0, 0.2f}, {1.7f, 1.7f, 1.7f},
                                                 Color(0.3f, 0.62f, 1.0f), {0, 200, 0});
        player.SetBlendShapeWeight(0, 100);
        player.SetBlendShapeWeight(1, 60);

        // Coins standing on edge, and trees and bushes outside the fence.
        for (int i = 0; i < 40; ++i)
            Mesh("coin", {-4.8f + float(i % 8) * 1.35f, 0.45f, 0.5f + float(i / 8) * 3.1f},
                 {0.5f, 0.5f, 0.5f}, Color(1.0f, 0.8f, 0.15f), {0, float(i * 23), 0});
        for (int i = 0; i < 14; ++i)
        {
            // Even indices go left and odd ones right, in seven pairs 2.6 apart. The bush at 0.9
            // of x lands at 6.75, still beyond the fence at 6, and midway to the next tree.
            const float x = i % 2 ? 7.5f : -7.5f, z = float(i / 2) * 2.6f;
            Mesh("cylinder", {x, 0.4f, z}, {0.3f, 0.8f, 0.3f}, Color(0.6f, 0.42f, 0.3f));
            Mesh("cone", {x, 1.6f, z}, {1.5f, 1.8f, 1.5f}, Color(0.3f, 0.65f, 0.35f));
            Mesh("sphere", {x * 0.9f, 0.3f, z + 1.3f}, {0.9f, 0.6f, 0.9f}, Color(0.38f, 0.72f, 0.35f));
        }

        // Flowers dotted over the grass between the trampolines and the fence.
        const Color petals[] = {{1.0f, 0.95f, 0.4f}, {1.0f, 0.6f, 0.75f}, {1.0f, 1.0f, 1.0f}};
        for (int i = 0; i < 80; ++i)
        {
            // Sides alternate while the distance from the middle varies from 4.6 to 5.5, short of
            // the fence at 6. Flower 3 is at x = 4.6 + 0.1 = 4.7, z = -1.5 + 0.42 = -1.08.
            const float x = (i % 2 ? 1.0f : -1.0f) * (4.6f + float(i * 7 % 10) * 0.1f);
            Mesh("sphere", {x, 0.08f, -1.5f + float(i / 2) * 0.42f}, {0.16f, 0.16f, 0.16f}, petals[i % 3]);
        }

        GameObject& canvasObject = engine_.GetScene().CreateObject("Canvas");
        canvasObject.AddComponent<Canvas>();
        Label(canvasObject, "Level 1", {0.5f, 1}, {0, -90}, {700, 140}, 96);
        Label(canvasObject, "125", {1, 1}, {-120, -90}, {260, 110}, 80);
    }

private:
    void Label(GameObject& canvas, const char* text, Vec2 anchor, Vec2 position, Vec2 size, float fontSize)
    {
        GameObject& o = engine_.GetScene().CreateObject(text, &canvas.transform());
        auto& rect = o.AddComponent<RectTransform>();
        // Both anchors are the same point, so the label hangs from one spot rather than spanning
        // two.
        rect.SetAnchors(anchor, anchor);
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(position);
        auto& t = o.AddComponent<Text>();
        t.SetText(text);
        t.fontSize = fontSize;
    }

    // Not owned: the engine must outlive the park, so both benchmarks declare it first.
    Engine& engine_;
};

void BM_RenderParkFrame(benchmark::State& state)
{
    auto backend = MakeSdlBackend();
    std::string error;
    WindowSettings window;
    window.visible = false;
    // The hidden window needs no multisampling; the benchmark argument goes to the renderer's
    // settings instead.
    window.samples = 0;
    // OpenWindow runs only if Init succeeded, so error holds the message of the step that failed.
    if (!backend->Init(error) || !backend->OpenWindow(window, error))
    {
        state.SkipWithError(("no GL context: " + error).c_str());
        return;
    }
    Engine engine;
    engine.Input().SetScreenSize(540, 960);
    RenderSettings settings;
    settings.gles = backend->IsGLES();
    settings.samples = int(state.range(0));
    // Declared after the backend and the engine, so it is destroyed before the GL context and the
    // scene it draws.
    GLRenderer renderer(engine, settings);
    if (!renderer.Init(error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    renderer.SetOffscreen(true);
    Park park(engine);
    park.Build();
    engine.Frame(1.0f / 60); // starts, layout
    // An untimed first draw keeps one-time setup out of the measurements.
    renderer.DrawFrame();
    renderer.Finish();
    if (const char* dir = std::getenv("TP_RENDER_OUT"))
    {
        ImageRgba image;
        // The suffix keeps the two runs apart: argument 0 writes park.png and 4 writes
        // park-msaa.png, so neither overwrites the other.
        if (renderer.ReadPixels(image))
            WritePng(std::string(dir) + "/park" + (settings.samples ? "-msaa" : "") + ".png", image, error);
    }
    for (auto _ : state)
    {
        renderer.DrawFrame();
        // GL may queue work and return early, so the wait belongs inside the timed loop; without
        // it an iteration could measure only the submission.
        renderer.Finish();
    }
    state.counters["meshes"] = double(renderer.Stats().meshes);
    state.counters["triangles"] = double(renderer.Stats().triangles);
    state.counters["drawCalls"] = double(renderer.Stats().drawCalls);
    state.SetLabel(renderer.Description());
}
// The argument is the multisampling of the offscreen target.
BENCHMARK(BM_RenderParkFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderListPark(benchmark::State& state)
{
    Engine engine;
    engine.Input().SetScreenSize(540, 960);
    Park park(engine);
    park.Build();
    engine.Frame(1.0f / 60);
    RenderListBuilder builder(engine);
    // Lives outside the loop so that the same list is refilled on each build, as a renderer would
    // do from frame to frame.
    RenderList list;
    builder.Build(list); // meshes, textures and the font are made on first sight
    // Read after the warm-up build, so first-time allocations are left out of the average.
    const uint64_t before = bench::Allocations();
    for (auto _ : state)
    {
        builder.Build(list);
        benchmark::DoNotOptimize(list.instances.data());
    }
    // An average, so it can be a fraction: 500 allocations over 1,000 iterations give 0.5.
    state.counters["allocsPerFrame"] = double(bench::Allocations() - before) / double(state.iterations());
    state.counters["meshes"] = double(list.stats.meshes);
    state.counters["drawCalls"] = double(list.stats.drawCalls);
}
BENCHMARK(BM_RenderListPark)->Unit(benchmark::kMicrosecond);
} // namespace
