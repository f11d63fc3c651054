// What a bigger park costs to draw, without GL: a copy of Level 1 grown to 100 trampolines, 20 s
// into the tutorial at 540 x 960, built into a render list as the renderer would.
#include "LevelFixture.hpp"
#include "TrampolinePark.hpp"

#include "platform/render/Camera.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/RenderListBuilder.hpp"
#include "platform/render/RenderWorld.hpp"

using namespace level_test;

namespace
{
class ParkDraw : public LevelTest
{
protected:
    // Plays the tutorial for 20 s in a level of `trampolines` and builds the frame after.
    void PlayAndBuild(int trampolines)
    {
        trampoline_park::GrownLevel1 park(trampolines);
        std::string error;
        ASSERT_TRUE(park.Install(engine, error)) << error;
        InputScript script;
        ASSERT_TRUE(ReadInputScript(TP_SOURCE_ASSETS "/../tests/data/Level1Tutorial.json", script, error))
            << error;
        InputScriptPlayer input(std::move(script));
        input.Start(engine);
        engine.Input().SetScreenSize(540, 960);
        // Seen, as in a window: the labels turn to the camera while the tutorial plays.
        engine.Rendering().AddViewer();
        ASSERT_TRUE(engine.LoadSceneNow("Level1"));
        park.BuyEveryOther(engine);
        while (Now() < 20)
            engine.Frame(input.BeforeFrame(engine, Dt));
        builder.Build(list);
    }

    RenderListBuilder builder{engine};
    RenderList list;
};

TEST_F(ParkDraw, AHundredTrampolinesDrawInFewCallsAndOnlyTheLabelsInView)
{
    PlayAndBuild(100);
    ASSERT_FALSE(HasFatalFailure());
    // Level 1 alone shows 67 meshes at this moment.
    ASSERT_GT(list.stats.meshes, 90);
    EXPECT_LT(list.stats.drawCalls, 80);
    // Every bed and every character, however many, shares its mesh's draw (a far one too).
    int morphDraws = 0;
    for (const auto* draws : {&list.opaque, &list.translucent})
        for (const MeshDraw& d : *draws)
            morphDraws += d.morph;
    EXPECT_LE(morphDraws, 4);

    // No world-space element out of view. An element is culled whole, so a text across an edge
    // keeps its glyphs past it: each quad has a vertex no further than a label's width outside
    // every plane of the view.
    // Particles are not culled; without them the world's flat quads are the canvases'.
    for (ParticleSystem* particles : scene().FindObjectsOfType<ParticleSystem>())
        particles->SetEnabled(false);
    builder.Build(list);
    const auto frustum = engine.Rendering().MainCamera()->FrustumPlanes();
    constexpr float LabelWidth = 2.0f;
    int worldQuads = 0, outOfView = 0;
    for (const FlatBatch& b : list.flat)
    {
        if (!b.world)
            continue;
        for (uint32_t q = b.first; q < b.first + b.count; q += 6, ++worldQuads)
        {
            bool inView = true;
            for (const Plane& plane : frustum)
            {
                bool inside = false;
                for (uint32_t v = q; v < q + 6; ++v)
                {
                    const FlatVertex& f = list.vertices[v];
                    inside = inside || plane.GetDistanceToPoint(Vec3(f.x, f.y, f.z)) >= -LabelWidth;
                }
                inView = inView && inside;
            }
            outOfView += !inView;
        }
    }
    EXPECT_EQ(outOfView, 0) << "of " << worldQuads;
    EXPECT_GT(worldQuads, 0);
}
} // namespace
