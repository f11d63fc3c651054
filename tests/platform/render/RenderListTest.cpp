// The render list without GL: what the headless step decides to draw and in what order.
#include "RenderFixture.hpp"

#include "platform/physics/Collider.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/RenderListBuilder.hpp"
#include "platform/render/RenderWorld.hpp"

#include <optional>
#include <set>

using namespace render_test;

namespace
{
class RenderListTest : public SceneDrawTest
{
protected:
    // Starts what the test made, as the frame before a render pass would: nothing unstarted is
    // drawn.
    const RenderList& Build(const RenderListOptions& options = {})
    {
        scene().RunStarts();
        builder.Build(list, options);
        return list;
    }
    MeshId NearOf(const std::string& mesh) { return builder.Assets().FindMesh(mesh); }

    struct Drawn
    {
        MeshId mesh;
        bool translucent;
        size_t draw; // its draw's place in its pass
        Color color;
    };
    // The instance drawn at `position` (objects are told apart by where they stand), if any.
    std::optional<Drawn> At(Vec3 position) const
    {
        for (bool translucent : {false, true})
        {
            const auto& draws = translucent ? list.translucent : list.opaque;
            for (size_t d = 0; d < draws.size(); ++d)
                for (uint32_t i = 0; i < draws[d].instanceCount; ++i)
                {
                    const MeshInstance& in = list.instances[draws[d].firstInstance + i];
                    if (NearlyEqual(in.model.GetTranslation(), position, 1e-4f))
                        return Drawn{draws[d].mesh, translucent, d, in.color};
                }
        }
        return std::nullopt;
    }
    // The red channel of each instance a pass draws, in drawing order: the tests colour objects
    // by number.
    std::vector<int> Reds(const std::vector<MeshDraw>& draws) const
    {
        std::vector<int> out;
        for (const MeshDraw& d : draws)
            for (uint32_t i = 0; i < d.instanceCount; ++i)
                out.push_back(int(std::lround(list.instances[d.firstInstance + i].color.r * 10)));
        return out;
    }
    struct FlatQuad
    {
        Color color;
        bool world;
        TextureId texture;
    };
    // Every quad of the flat batches (particles, canvases, joysticks), in drawing order.
    std::vector<FlatQuad> FlatQuads() const
    {
        std::vector<FlatQuad> out;
        for (const FlatBatch& b : list.flat)
            for (uint32_t v = b.first; v < b.first + b.count; v += 6)
            {
                const FlatVertex& f = list.vertices[v];
                out.push_back({Color(f.r, f.g, f.b, f.a), b.world, b.texture});
            }
        return out;
    }
    Image& MakeImage(GameObject& canvas, const std::string& name, Color color)
    {
        GameObject& o = Make(name, &canvas.transform());
        o.AddComponent<RectTransform>().SetSizeDelta({100, 100});
        auto& image = o.AddComponent<Image>();
        image.color = color;
        return image;
    }

    RenderListBuilder builder{engine};
    RenderList list;
};

// Stands between the frame's hooks and its render pass: builds the list as the renderer would.
class ListPass : public EngineSystem
{
public:
    ListPass(Engine& engine, RenderListBuilder& builder, RenderList& list)
        : engine_(engine), builder_(builder), list_(list)
    {
        engine_.AddSystem(this);
    }
    ~ListPass() override { engine_.RemoveSystem(this); }
    void Render() override { builder_.Build(list_); }

private:
    Engine& engine_;
    RenderListBuilder& builder_;
    RenderList& list_;
};

// Does to its targets, in the late-frame hooks (just before the render pass), what it is told.
class Saboteur : public Component
{
public:
    Ref<Renderer> disable;
    Ref<GameObject> destroy;
    Ref<Renderer> flicker; // disabled and enabled again

    void onLateFrame() override
    {
        if (Renderer* r = disable.Get())
            r->SetEnabled(false);
        if (GameObject* o = destroy.Get())
            GetScene().Destroy(o);
        if (Renderer* r = flicker.Get())
        {
            r->SetEnabled(false);
            r->SetEnabled(true);
        }
        disable.Reset(nullptr);
        destroy.Reset(nullptr);
        flicker.Reset(nullptr);
    }
};

// Makes, in its first frame hook, an object with a mesh at the origin that its own first frame
// hook moves to `to`, as a template's clone is placed by the component that made it.
class Spawner : public Component
{
public:
    class Placer : public Component
    {
    public:
        Vec3 to;
        void onFrame() override { transform().SetPosition(to); }
    };
    Vec3 to;
    bool made = false;

    void onFrame() override
    {
        if (made)
            return;
        made = true;
        GameObject& o = GetScene().CreateObject("Spawned");
        o.transform().SetLocalScale(Vec3::One() * 3);
        o.AddComponent<MeshRenderer>().SetMesh("box");
        o.AddComponent<Placer>().to = to;
    }
};

TEST_F(RenderListTest, AnObjectMadeDuringAFrameIsFirstDrawnWhereItsFirstHooksPutIt)
{
    MakeCamera({0, 0, -5}, {0, 0, 0});
    Make("Spawner").AddComponent<Spawner>().to = {1, 0, 0};
    ListPass pass(engine, builder, list);
    Frames(1);
    EXPECT_EQ(engine.Rendering().RendererCount(), 1u);
    EXPECT_EQ(list.stats.meshes, 0);
    EXPECT_FALSE(At({0, 0, 0}));
    Frames(1);
    EXPECT_EQ(list.stats.meshes, 1);
    EXPECT_TRUE(At({1, 0, 0}));
}

TEST_F(RenderListTest, OnlyWhatTheViewHoldsIsDrawnAndSmallMeshesInTheirFarVersion)
{
    // At (0, 0, -5) looking along +Z: at depth 5 the view's half width is about 1.62.
    MakeCamera({0, 0, -5}, {0, 0, 0});
    enum Expect
    {
        Culled,
        Near,
        Far,
    };
    struct Case
    {
        const char* what;
        Vec3 position;
        float scale;
        Expect expect;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 0}, 1, Near},
        {"far and small on screen", {0, 12, 60}, 1, Far},
        {"far but large on screen", {0, 30, 200}, 20, Near},
        {"across the left edge", {2.0f, 0, 0}, 1, Near},
        {"just past the left edge", {3.0f, 0, 0}, 1, Culled},
        {"behind", {0, 0, -10}, 1, Culled},
        {"far aside", {40, 0, 0}, 1, Culled},
        {"beyond the far plane", {0, 0, 1300}, 100, Culled},
        {"around the camera", {0, 0, -5.5f}, 4, Near},
    };
    for (const Case& c : cases)
        MakeMesh(c.what, "sphere", c.position, Vec3::One() * c.scale, Color(1, 0, 0));
    Build();
    const MeshId sphere = NearOf("sphere");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::optional<Drawn> d = At(c.position);
        ASSERT_EQ(d.has_value(), c.expect != Culled);
        if (d)
        {
            EXPECT_EQ(d->mesh, c.expect == Near ? sphere : builder.Assets().Mesh(sphere).far);
        }
    }
    EXPECT_EQ(list.stats.meshes, 5);
}

TEST_F(RenderListTest, HiddenDisabledInactiveAndUnknownRenderersAreLeftOut)
{
    MakeCamera({0, 0, -5}, {0, 0, 0});
    auto& hidden = MakeMesh("Hidden", "box", {-1, 0, 0}, Vec3::One(), Color(1, 0, 0));
    auto& disabled = MakeMesh("Disabled", "box", {0, 0, 0}, Vec3::One(), Color(1, 0, 0));
    auto& inactive = MakeMesh("Inactive", "box", {1, 0, 0}, Vec3::One(), Color(1, 0, 0));
    MakeMesh("Mystery", "teapot", {0, 1, 0}, Vec3::One(), Color(1, 0, 0));
    hidden.SetVisible(false);
    disabled.SetEnabled(false);
    inactive.gameObject().SetActive(false);
    EXPECT_EQ(Build().stats.meshes, 0);
    EXPECT_EQ(engine.Rendering().RendererCount(), 2u); // the hidden one and the mystery
    EXPECT_EQ(log.CountOf("renderer: no mesh is called \"teapot\"; its renderers draw nothing"), 1);

    hidden.SetVisible(true);
    disabled.SetEnabled(true);
    inactive.gameObject().SetActive(true);
    Build();
    EXPECT_EQ(list.stats.meshes, 3);
    EXPECT_EQ(log.CountOf("renderer: no mesh is called \"teapot\"; its renderers draw nothing"), 1);
}

TEST_F(RenderListTest, OpaqueMeshesShareOneDrawPerMeshTextureAndHandedness)
{
    MakeCamera({0, 2, -12}, {0, 0, 0});
    // Red numbers them in the order they join the roster.
    MakeMesh("Box1", "box", {-3, 0, 0}, {1, 1, 1}, Color(0.1f, 0, 0));
    MakeMesh("Sphere2", "sphere", {-2, 0, 0}, {1, 1, 1}, Color(0.2f, 0, 0));
    MakeMesh("Mirrored3", "box", {-1, 0, 0}, {-1, 1, 1}, Color(0.3f, 0, 0));
    MakeMesh("Checker4", "box", {0, 0, 0}, {1, 1, 1}, Color(0.4f, 0, 0)).material().SetMainTexture("checker");
    MakeMesh("Box5", "box", {1, 0, 0}, {1, 1, 1}, Color(0.5f, 0, 0));
    auto& body6 =
        MakeMesh<SkinnedMeshRenderer>("Body6", "character", {2, 0, 0}, {1, 1, 1}, Color(0.6f, 0, 0));
    MakeMesh<SkinnedMeshRenderer>("Body7", "character", {3, 0, 0}, {1, 1, 1}, Color(0.7f, 0, 0));
    MakeMesh("Sphere8", "sphere", {4, 0, 0}, {1, 1, 1}, Color(0.8f, 0, 0));
    body6.SetBlendShapeWeight(0, 150);
    body6.SetBlendShapeWeight(1, -80);
    body6.SetBlendShapeWeight(2, 50);
    Build();

    ASSERT_EQ(list.translucent.size(), 0u);
    // One draw per mesh, texture and handedness, in whatever order the depths give; the bodies'
    // blend shapes deformed by each instance's own weights.
    ASSERT_EQ(list.opaque.size(), 5u);
    ASSERT_EQ(Reds(list.opaque).size(), 8u);
    const auto drawAt = [&](float x) { return At({x, 0, 0})->draw; };
    EXPECT_EQ(drawAt(-3), drawAt(1));
    EXPECT_EQ(drawAt(-2), drawAt(4));
    EXPECT_EQ(drawAt(2), drawAt(3));
    EXPECT_EQ((std::set<size_t>{drawAt(-3), drawAt(-2), drawAt(-1), drawAt(0), drawAt(2)}).size(), 5u);
    const MeshDraw& boxes = list.opaque[drawAt(-3)];
    EXPECT_EQ(boxes.instanceCount, 2u);
    EXPECT_FALSE(boxes.mirrored);
    EXPECT_TRUE(list.opaque[drawAt(-1)].mirrored);
    EXPECT_NE(list.opaque[drawAt(0)].texture, RenderAssets::White);
    EXPECT_EQ(list.opaque[drawAt(-2)].instanceCount, 2u);
    const MeshDraw& bodies = list.opaque[drawAt(2)];
    EXPECT_TRUE(bodies.morph);
    ASSERT_EQ(bodies.instanceCount, 2u);
    const auto weightsAt = [&](float x)
    {
        for (uint32_t i = 0; i < bodies.instanceCount; ++i)
        {
            const float* w = list.instances[bodies.firstInstance + i].weights;
            if (NearlyEqual(list.instances[bodies.firstInstance + i].model.GetTranslation(), Vec3(x, 0, 0)))
                return std::vector<float>(w, w + MaxBlendShapes);
        }
        return std::vector<float>{};
    };
    // Overshoot is kept within what the mesh can take.
    EXPECT_EQ(weightsAt(2), (std::vector<float>{1.5f, -0.5f, 0.5f, 0}));
    EXPECT_EQ(weightsAt(3), (std::vector<float>{0, 0, 0, 0}));

    EXPECT_EQ(list.stats.meshes, 8);
    EXPECT_EQ(list.stats.drawCalls, 5 + int(list.shadows.size()));
    const auto tris = [&](const char* mesh) { return long(builder.Assets().Mesh(NearOf(mesh)).triangles); };
    EXPECT_EQ(list.stats.triangles, 4 * tris("box") + 2 * tris("sphere") + 2 * tris("character"));
}

TEST_F(RenderListTest, OpaqueDrawsGoNearToFarWithTheGroundAfterWhatStandsOnIt)
{
    MakeCamera({0, 5, -10}, {0, 0, 0});
    // Red numbers them in the order they join the roster; the ground shares its mesh with the
    // small box.
    MakeMesh("Ground1", "box", {0, -0.5f, 0}, {40, 1, 40}, Color(0.1f, 0, 0));
    MakeMesh("FarSphere2", "sphere", {0, 0.5f, 8}, {1, 1, 1}, Color(0.2f, 0, 0));
    MakeMesh("NearSphere3", "sphere", {0, 0.5f, -5}, {1, 1, 1}, Color(0.3f, 0, 0));
    MakeMesh("Box4", "box", {2, 0.5f, -6}, {1, 1, 1}, Color(0.4f, 0, 0));
    MakeMesh("FarBox5", "box", {-2, 0.5f, 6}, {1, 1, 1}, Color(0.5f, 0, 0));
    Build();
    // The spheres reach less far than the boxes' group, which holds the ground; near to far
    // within each.
    EXPECT_EQ(Reds(list.opaque), (std::vector<int>{3, 2, 4, 5, 1}));
    EXPECT_EQ(list.opaque.size(), 2u);
}

TEST_F(RenderListTest, TranslucentMeshesComeFarToNearWithTiesInTheOrderTheyJoined)
{
    MakeCamera({0, 0, -10}, {0, 0, 0});
    MakeMesh("Opaque", "sphere", {0, 3, 0}, Vec3::One(), Color(0.1f, 0, 0));
    MakeMesh("Near", "sphere", {0, 0, -2}, Vec3::One(), Color(0.2f, 0, 0, 0.5f));
    MakeMesh("Far", "sphere", {0, 0, 6}, Vec3::One(), Color(0.3f, 0, 0, 0.5f));
    auto& left = MakeMesh("TiedLeft", "sphere", {-2, 0, 2}, Vec3::One(), Color(0.4f, 0, 0, 0.5f));
    MakeMesh("TiedRight", "sphere", {2, 0, 2}, Vec3::One(), Color(0.5f, 0, 0, 0.5f));
    // Opaque in colour, but its texture has clear pixels.
    MakeMesh("Arrow", "arrow", {0, -3, 4}, {0.1f, 1, 1}, Color(0.6f, 0, 0))
        .material()
        .SetMainTexture("arrow");
    Build();
    EXPECT_EQ(Reds(list.opaque), (std::vector<int>{1}));
    EXPECT_EQ(Reds(list.translucent), (std::vector<int>{3, 6, 4, 5, 2}));

    // Enabled again, the left one joins the roster last and so draws after its twin.
    left.SetEnabled(false);
    left.SetEnabled(true);
    Build();
    EXPECT_EQ(Reds(list.translucent), (std::vector<int>{3, 6, 5, 4, 2}));
}

TEST_F(RenderListTest, BlobShadowsLieOnWhatIsBelowAndFadeAsTheCasterRises)
{
    MakeCamera({0, 8, -8}, {0, 0, 0});
    GameObject& block = Make("Block");
    block.transform().SetPosition({2, 0.5f, 0});
    block.AddComponent<BoxCollider>(); // its top at y = 1
    auto& body = MakeMesh<SkinnedMeshRenderer>("Body", "character", {}, Vec3::One(), Color(1, 1, 1));
    struct Case
    {
        Vec3 position;
        bool shadow;
        float y, alpha;
    };
    const Case cases[] = {
        {{0, 0, 0}, true, 0.015f, 0.4f},    // on the ground plane
        {{0, 2, 0}, true, 0.015f, 0.2f},    // halfway up
        {{0, 4.5f, 0}, false, 0, 0},        // too high
        {{0, -1, 0}, false, 0, 0},          // below the ground, nothing under it
        {{2, 1, 0}, true, 1.015f, 0.4f},    // standing on the block
        {{2, 0.5f, 0}, true, 0.015f, 0.35f} // inside it, as in its own collider: the block does not count
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "at " << c.position.x << ", " << c.position.y);
        body.transform().SetPosition(c.position);
        Build();
        ASSERT_EQ(list.shadows.size(), c.shadow ? 1u : 0u);
        if (!c.shadow)
            continue;
        ASSERT_EQ(list.shadows[0].count, 6u);
        EXPECT_EQ(list.shadows[0].texture, RenderAssets::Dot);
        EXPECT_TRUE(list.shadows[0].world);
        const FlatVertex& v = list.vertices[list.shadows[0].first];
        EXPECT_NEAR(v.y, c.y, 1e-4f);
        EXPECT_NEAR(v.a, c.alpha, 1e-4f);
    }
}

TEST_F(RenderListTest, CanvasesDrawInTheWorldFirstThenOnScreenInSortingOrderThenHeldJoysticks)
{
    MakeCamera({0, 0, -5}, {0, 0, 0});
    GameObject& top = Make("Top");
    top.AddComponent<Canvas>().sortingOrder = 1;
    MakeImage(top, "TopImage", Color(0.9f, 0, 0));
    GameObject& bottom = Make("Bottom");
    bottom.AddComponent<Canvas>();
    MakeImage(bottom, "Back", Color(0.1f, 0, 0));
    MakeImage(bottom, "Clear", Color(0.2f, 0, 0, 0)); // fully transparent: skipped
    MakeImage(bottom, "Front", Color(0.3f, 0, 0)).sprite = "circle";
    GameObject& label = Make("Price");
    auto& world = label.AddComponent<Canvas>();
    world.renderMode = CanvasRenderMode::WorldSpace;
    label.AddComponent<RectTransform>().SetSizeDelta({2, 1});
    MakeImage(label, "PriceImage", Color(0.5f, 0, 0));
    auto& stick = Make("Stick", &bottom.transform()).AddComponent<Joystick>();
    Frames(1);

    auto reds = [&]
    {
        std::vector<std::pair<int, bool>> out;
        for (const FlatQuad& q : FlatQuads())
            out.push_back({int(std::lround(q.color.r * 10)), q.world});
        return out;
    };
    using Seq = std::vector<std::pair<int, bool>>;
    Build();
    EXPECT_EQ(reds(), (Seq{{5, true}, {1, false}, {3, false}, {9, false}}));
    EXPECT_EQ(FlatQuads()[2].texture, builder.Assets().FindTexture("circle", false));
    EXPECT_EQ(list.stats.uiQuads, 4);

    // A held joystick adds its ring and knob (white) over every canvas; away from the images in
    // the middle, they join the batch of the circle there.
    engine.Input().Push(InputEvent::PointerDown({200, 300}));
    Frames(1);
    ASSERT_TRUE(stick.IsHeld());
    Build();
    EXPECT_EQ(reds(), (Seq{{5, true}, {1, false}, {3, false}, {10, false}, {10, false}, {9, false}}));

    // Without a camera the world-space canvas has nowhere to be; the screen still draws.
    Camera::Main(engine)->SetEnabled(false);
    Build();
    EXPECT_FALSE(list.hasCamera);
    EXPECT_EQ(reds(), (Seq{{1, false}, {3, false}, {10, false}, {10, false}, {9, false}}));
}

TEST_F(RenderListTest, UIElementsJoinTheLatestBatchOfTheirTextureWhenNothingBetweenCoversThem)
{
    // Plain and circle images, 100 pixels wide, numbered by red in the draw order; x is the
    // centre's offset from the screen's middle.
    struct Element
    {
        float x;
        bool circle;
    };
    struct Case
    {
        const char* what;
        std::vector<Element> elements;
        std::vector<int> drawn; // in drawing order
        size_t batches;
    };
    const Case cases[] = {
        {"apart, alternating", {{-200, false}, {-70, true}, {60, false}, {190, true}}, {1, 3, 2, 4}, 2},
        {"each over the last", {{-75, false}, {-25, true}, {25, false}, {75, true}}, {1, 2, 3, 4}, 4},
        // 3 passes 2 (apart) to join 1; 4 joins 2 and still lies over 3; 5 lies under 2's batch.
        {"pairs, then one over the first pair",
         {{-150, false}, {-150, true}, {150, false}, {150, true}, {-150, false}},
         {1, 3, 2, 4, 5},
         3},
        // Touching edges count as covering: the soft pixels of an edge reach across.
        {"edge to edge", {{-100, false}, {0, true}, {100, false}}, {1, 2, 3}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject& canvas = Make(c.what);
        canvas.AddComponent<Canvas>();
        int n = 0;
        for (const Element& e : c.elements)
        {
            Image& image = MakeImage(canvas, "Element", Color(float(++n) / 10, 0, 0));
            image.GetComponent<RectTransform>()->SetAnchoredPosition({e.x, 0});
            if (e.circle)
                image.sprite = "circle";
        }
        Frames(1);
        Build();
        std::vector<int> drawn;
        for (const FlatQuad& q : FlatQuads())
            drawn.push_back(int(std::lround(q.color.r * 10)));
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(list.flat.size(), c.batches);
        EXPECT_EQ(list.stats.drawCalls, int(c.batches));
        scene().Destroy(&canvas);
        Frames(1);
    }
}

TEST_F(RenderListTest, WorldSpaceCanvasesOutOfViewAreLeftOut)
{
    // At (0, 0, -5) looking along +Z, as for the meshes (the view's half width at depth 5 is
    // about 1.62); faces 1 m wide, facing the camera.
    MakeCamera({0, 0, -5}, {0, 0, 0});
    struct Case
    {
        const char* what;
        Vec3 position;
        bool drawn;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 0}, true},
        {"across the left edge", {1.9f, 0, 0}, true},
        {"just past the left edge", {2.2f, 0, 0}, false},
        {"behind", {0, 0, -8}, false},
        {"beyond the far plane", {0, 0, 1300}, false},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        GameObject& label = Make(c.what);
        label.AddComponent<Canvas>().renderMode = CanvasRenderMode::WorldSpace;
        label.AddComponent<RectTransform>().SetSizeDelta({2, 1});
        label.transform().SetPosition(c.position); // once its rect has placed it
        Image& image = MakeImage(label, "Face", Color(float(++n) / 10, 0, 0));
        image.GetComponent<RectTransform>()->SetSizeDelta({2, 1});
    }
    Frames(1);
    Build();
    std::vector<int> drawn, expected;
    for (const FlatQuad& q : FlatQuads())
        drawn.push_back(int(std::lround(q.color.r * 10)));
    for (size_t i = 0; i < std::size(cases); ++i)
        if (cases[i].drawn)
            expected.push_back(int(i) + 1);
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(list.stats.uiQuads, int(expected.size()));
}

TEST_F(RenderListTest, ParticlesOfEnabledSystemsFaceTheCamera)
{
    MakeCamera({0, 0, -5}, {0, 0, 0});
    auto make = [&](const char* name, ParticleLook look, Vec3 at)
    {
        GameObject& o = Make(name);
        o.transform().SetPosition(at);
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.playOnAwake = false;
        ps.startSpeed = {0, 0};
        ps.lifetime = 10;
        ps.startSize = ps.endSize = 1.0f;
        ps.look = look;
        ps.flakeAspect = 1;
        return &ps;
    };
    ParticleSystem* dots = make("Dots", ParticleLook::Dot, {-1, 0, 0});
    ParticleSystem* flakes = make("Flakes", ParticleLook::Flake, {1, 0, 0});
    dots->Emit(2);
    flakes->Emit(1);
    Build();
    std::vector<FlatQuad> quads = FlatQuads();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].texture, RenderAssets::Dot);
    EXPECT_EQ(quads[2].texture, RenderAssets::White);
    // A dot is a square of its size across the view (the camera looks along +Z).
    const FlatVertex* v = &list.vertices[list.flat[0].first];
    EXPECT_NEAR(std::abs(v[2].x - v[0].x), 1.0f, 1e-4f);
    EXPECT_NEAR(std::abs(v[2].y - v[0].y), 1.0f, 1e-4f);
    EXPECT_NEAR(v[0].z, v[2].z, 1e-4f);

    flakes->SetEnabled(false);
    Build();
    EXPECT_EQ(FlatQuads().size(), 2u);
}

TEST_F(RenderListTest, ADrawableDisabledOrDestroyedBeforeTheRenderPassIsDrawnAsTheFrameLeavesIt)
{
    MakeCamera({0, 0, -5}, {0, 0, 0}).backgroundColor = Color(0, 0, 0);
    auto& a = MakeMesh("A", "box", {-1, 0, 0}, Vec3::One(), Color(1, 0, 0));
    auto& b = MakeMesh("B", "box", {0, 0, 0}, Vec3::One(), Color(1, 0, 0));
    auto& c = MakeMesh("C", "box", {1, 0, 0}, Vec3::One(), Color(1, 0, 0));
    auto& saboteur = Make("Saboteur").AddComponent<Saboteur>();
    ListPass pass(engine, builder, list);
    Frames(1);
    EXPECT_EQ(list.stats.meshes, 3);

    // In the frame: A disabled, B's object destroyed (it runs to the end of the frame), C off and
    // on again.
    saboteur.disable.Reset(&a);
    saboteur.destroy.Reset(&b.gameObject());
    saboteur.flicker.Reset(&c);
    Frames(1);
    EXPECT_FALSE(At({-1, 0, 0}));
    EXPECT_TRUE(At({0, 0, 0}));
    EXPECT_TRUE(At({1, 0, 0}));
    EXPECT_EQ(list.stats.meshes, 2);
    // Swept at the end of that frame: the next list, and the roster, have no trace of it.
    Frames(1);
    EXPECT_EQ(list.stats.meshes, 1);
    EXPECT_TRUE(At({1, 0, 0}));
    EXPECT_EQ(engine.Rendering().RendererCount(), 1u);

    // The camera destroyed: it still shows its frame; the next has no scene, only the default sky.
    scene().Destroy(&Camera::Main(engine)->gameObject());
    Frames(1);
    EXPECT_TRUE(list.hasCamera);
    EXPECT_EQ(list.background.b, 0.0f);
    Frames(1);
    EXPECT_FALSE(list.hasCamera);
    EXPECT_EQ(list.stats.meshes, 0);
    EXPECT_EQ(list.background.b, 0.95f);
}

TEST_F(RenderListTest, TheDebugOverlayDrawsEveryEnabledColliderAsAWireBox)
{
    MakeCamera({0, 5, -8}, {0, 0, 0});
    auto box = [&](const char* name, Vec3 at, bool trigger)
    {
        GameObject& o = Make(name);
        o.transform().SetPosition(at);
        auto& c = o.AddComponent<BoxCollider>();
        c.SetTrigger(trigger);
        return &c;
    };
    box("Solid", {-2, 0, 0}, false);
    box("Trigger", {2, 0, 0}, true);
    box("Off", {0, 0, 0}, false)->SetEnabled(false);
    Build();
    EXPECT_TRUE(list.overlay.empty());

    RenderListOptions options;
    options.debugOverlay = true;
    Build(options);
    int green = 0, yellow = 0;
    for (const FlatBatch& b : list.overlay)
        if (b.lines)
        {
            EXPECT_TRUE(b.onTop);
            for (uint32_t v = b.first; v < b.first + b.count; ++v)
            {
                const FlatVertex& f = list.vertices[v];
                green += f.g > 0.9f && f.r < 0.5f;
                yellow += f.r > 0.9f && f.g > 0.8f && f.b < 0.5f;
            }
        }
    EXPECT_EQ(green, 24); // twelve edges
    EXPECT_EQ(yellow, 24);
    // The overlays draw over the frame and cost it no figure.
    const RenderStats plain = list.stats;
    options.pausedOverlay = true;
    Build(options);
    EXPECT_EQ(list.stats.drawCalls, plain.drawCalls);
    const FlatBatch& dim = list.overlay.back().distanceField ? list.overlay.end()[-2] : list.overlay.back();
    EXPECT_EQ(list.vertices[dim.first].x, 0.0f);
    EXPECT_FALSE(dim.world);
}
} // namespace
