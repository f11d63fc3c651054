// Mesh renderers as the game and the drawing side see them: blend-shape weights by index, each
// renderer's own material, and their design-time fields in scene files.
#include "AnimationFixture.hpp"

#include "platform/render/MeshRenderer.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/tween/TweenManager.hpp"

namespace animation_test
{
namespace
{
// Exercises renderers through their components and through scene files, with nothing drawn.
// Blend-shape weights are an array whose length follows the mesh, so the tests change meshes and
// probe indices just outside it. Materials are checked for independence by animating one
// renderer's and reading another's. The scene-file cases cover the same state set from data, and
// the errors for weights or meshes that do not fit.
class Renderers : public AnimationTest
{
};

TEST_F(Renderers, BlendShapeWeightsByIndex)
{
    SkinnedMeshRenderer& body = Make("Body").AddComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(body.BlendShapeCount(), 0); // no mesh yet: no shapes
    body.SetMesh("character");
    EXPECT_EQ(body.BlendShapeCount(), 4);

    // The value goes past 100 on purpose, and the next below 0: weights are stored as given, so
    // overshooting animation survives.
    body.SetBlendShapeWeight(2, 150); // not clamped
    body.SetBlendShapeWeight(3, -20);
    body.SetBlendShapeWeight(4, 50); // outside the mesh: ignored
    body.SetBlendShapeWeight(-1, 50);
    EXPECT_FLOAT_EQ(body.GetBlendShapeWeight(2), 150);
    EXPECT_FLOAT_EQ(body.GetBlendShapeWeight(3), -20);
    // Reading outside the mesh gives 0 instead of failing, the counterpart of ignored writes.
    EXPECT_FLOAT_EQ(body.GetBlendShapeWeight(4), 0);
    EXPECT_FLOAT_EQ(body.GetBlendShapeWeight(-1), 0);
    // The ignored writes must not have grown the array either.
    EXPECT_EQ(body.BlendShapeWeights().size(), 4u);

    body.SetMesh("trampolineBed"); // a new mesh keeps what fits
    EXPECT_EQ(body.BlendShapeCount(), 2);
    // This index held 150 on the four-shape mesh. The new mesh has shapes 0 and 1 only, so the
    // weight is out of range and reads as 0.
    EXPECT_FLOAT_EQ(body.GetBlendShapeWeight(2), 0);
    // An unknown mesh gives -1, which keeps it apart from a mesh that has no shapes.
    EXPECT_EQ(KnownBlendShapeCount("nope"), -1);
}

TEST_F(Renderers, EachRendererOwnsItsMaterialAndATweenScrollsItsOffset)
{
    MeshRenderer& arrow = Make("Arrow").AddComponent<MeshRenderer>();
    MeshRenderer& other = Make("Other").AddComponent<MeshRenderer>();
    // The tween's lambdas hold this reference, so the material must stay at the same address while
    // the tween runs; SetLink below ties the tween to the renderer that owns it.
    Material& m = arrow.material();
    m.SetMainTextureOffset(Vec2(0, 0));
    m.SetMainTextureScale(Vec2(20, 1));
    engine.Tweens()
        .To([&m] { return m.MainTextureOffset(); }, [&m](Vec2 v) { m.SetMainTextureOffset(v); }, Vec2(-10, 0),
            1.0f)
        .SetEase(Ease::Linear)
        .SetLink(&arrow);
    // Half of the one-second linear tween: halfway from 0 to -10 is -5.
    Frames(25);
    EXPECT_NEAR(arrow.material().MainTextureOffset().x, -5.0f, 1e-3f);
    // Scrolling replaces only the offset, so the tiling set earlier must come through untouched.
    EXPECT_EQ(arrow.material().MainTextureScale(), Vec2(20, 1));
    // If the two renderers shared a material, this one would have scrolled as well.
    EXPECT_EQ(other.material().MainTextureOffset(), Vec2(0, 0));
    EXPECT_EQ(other.material().MainTextureScale(), Vec2(1, 1));
}

TEST_F(Renderers, LoadFromASceneFile)
{
    files["build.json"] = R"({"scenes": ["scenes/Main.json"]})";
    files["scenes/Main.json"] = R"({"objects": [
        {"name": "Arrow", "components": [{"type": "MeshRenderer", "mesh": "arrow", "visible": false,
            "material": {"color": "#ff8000", "mainTexture": "arrow", "mainTextureScale": [10, 1]}}]},
        {"name": "Bed", "components": [{"type": "SkinnedMeshRenderer", "mesh": "trampolineBed",
            "blendShapeWeights": [100]}]},
        {"name": "Custom", "components": [{"type": "SkinnedMeshRenderer", "mesh": "blob", "blendShapeCount": 3,
            "blendShapeWeights": [10, 20]}]}]})";
    ASSERT_TRUE(engine.LoadSceneNow("Main")) << log.Entries().back().text;
    MeshRenderer* arrow = scene().Find("Arrow")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->Mesh(), "arrow");
    EXPECT_FALSE(arrow->Visible());
    EXPECT_EQ(arrow->material().MainTexture(), "arrow");
    // The green byte 80 in hex is 128, hence 128 / 255 rather than exactly one half.
    EXPECT_EQ(arrow->material().GetColor(), Color(1, 128 / 255.0f, 0, 1));
    EXPECT_EQ(arrow->material().MainTextureScale(), Vec2(10, 1));
    EXPECT_EQ(arrow->material().MainTextureOffset(), Vec2(0, 0));
    EXPECT_EQ(scene().FindObjectOfType<Renderer>(), arrow); // the drawing side finds every kind

    SkinnedMeshRenderer* bed = scene().Find("Bed")->GetComponent<SkinnedMeshRenderer>();
    EXPECT_FLOAT_EQ(bed->GetBlendShapeWeight(0), 100); // an empty trampoline starts flat
    SkinnedMeshRenderer* custom = scene().Find("Custom")->GetComponent<SkinnedMeshRenderer>();
    // "blob" is not a known mesh, so its shape count comes from blendShapeCount in the file.
    EXPECT_EQ(custom->BlendShapeCount(), 3);
    EXPECT_FLOAT_EQ(custom->GetBlendShapeWeight(1), 20);
    // Two weights for three shapes are accepted and the rest start at 0; giving more weights than
    // shapes is refused, as the next test shows.
    EXPECT_FLOAT_EQ(custom->GetBlendShapeWeight(2), 0);
}

TEST_F(Renderers, BadBlendShapeDataIsRefused)
{
    files["build.json"] = R"({"scenes": ["scenes/Main.json"]})";
    // Pairs a component's JSON with text the log must contain. The first has no way to learn its
    // shape count, the second gives three weights to a two-shape mesh.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"type": "SkinnedMeshRenderer", "mesh": "blob"})",
         R"(mesh "blob" is not a known procedural mesh; give blendShapeCount)"},
        {R"({"type": "SkinnedMeshRenderer", "mesh": "trampolineBed", "blendShapeWeights": [1, 2, 3]})",
         "blendShapeWeights has 3 weights for 2 blend shapes"},
    };
    for (const auto& [component, expected] : cases)
    {
        files["scenes/Main.json"] =
            std::string(R"({"objects": [{"name": "A", "components": [)") + component + "]}]}";
        // The failed component's JSON is printed, since both cases run in one loop and would
        // otherwise look alike.
        EXPECT_FALSE(engine.LoadSceneNow("Main")) << component;
        EXPECT_TRUE(log.Contains(expected)) << log.Entries().back().text;
    }
}
} // namespace
} // namespace animation_test
