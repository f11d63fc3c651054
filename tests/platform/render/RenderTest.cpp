// Screenshot tests: small scenes built in code, drawn offscreen, checked the way a viewer would
// look at them.
#include "RenderFixture.hpp"

#include "platform/render/ParticleSystem.hpp"
#include "platform/ui/CanvasGroup.hpp"

using namespace render_test;

namespace
{
// Compares channels instead of matching a colour, so shading does not matter much. The floor's own
// colour is about (120, 204, 92) and passes; greys fail, having equal channels.
bool Greenish(Rgb c)
{
    return c.g > c.r + 20 && c.g > c.b + 20;
}
// The wider margin keeps the label out: its yellow is about (255, 217, 26), and red leads green by
// just 38. The ball's (242, 77, 71) passes easily.
bool Reddish(Rgb c)
{
    return c.r > c.g + 60 && c.r > c.b + 60;
}

// Run on desktop GL and on OpenGL ES 3.0, so the shaders stay in what both accept.
class RenderSceneTest : public RenderTest, public ::testing::WithParamInterface<bool>
{
protected:
    // Set in the constructor because the test framework runs it before SetUp, so the choice of
    // context is known by the time the fixture is set up.
    RenderSceneTest() { preferGLES = GetParam(); }

    // A floor, a sphere on it, and a label at the top of the screen.
    void BuildScene()
    {
        camera = &MakeCamera({0, 6, -9}, {0, 0.5f, 0});
        // The box mesh is one unit high, so centred at -0.5 its top is the plane y = 0. The ball,
        // 1.5 across and centred at 0.75, just touches it.
        MakeMesh("Floor", "box", {0, -0.5f, 0}, {20, 1, 20}, Color(0.47f, 0.8f, 0.36f));
        sphere = &MakeMesh("Ball", "sphere", {0, 0.75f, 0}, {1.5f, 1.5f, 1.5f}, Color(0.95f, 0.3f, 0.28f));

        GameObject& canvasObject = Make("Canvas");
        canvasObject.AddComponent<Canvas>();
        GameObject& label = Make("Label", &canvasObject.transform());
        textRect = &label.AddComponent<RectTransform>();
        // Anchors and pivot at the top centre make the label hang from the screen's top edge. The
        // canvas has two units to a pixel, so it starts 60 pixels down and is 450 by 80 pixels.
        textRect->SetAnchors({0.5f, 1}, {0.5f, 1});
        textRect->SetPivot({0.5f, 1});
        textRect->SetSizeDelta({900, 160});
        textRect->SetAnchoredPosition({0, -120});
        auto& text = label.AddComponent<Text>();
        text.SetText("LEVEL 1");
        text.fontSize = 120;
        text.color = Color(1, 0.85f, 0.1f);
    }

    // These stay null until BuildScene has run. They point at components of the scene and do not
    // own them.
    Camera* camera = nullptr;
    MeshRenderer* sphere = nullptr;
    RectTransform* textRect = nullptr;
};

TEST_P(RenderSceneTest, FloorSphereAndLabelWhereAViewerExpectsThem)
{
    BuildScene();
    const ImageRgba& img = Shoot(GetParam() ? "scene-gles" : "scene");
    // The fixed pixel positions below assume this size, so any other stops the test.
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);

    // Not blank: the picture has the sky, the floor, the ball and the text in it.
    int sky = 0, floor = 0, ball = 0;
    for (int y = 0; y < img.height; y += 4)
        for (int x = 0; x < img.width; x += 4)
        {
            // At takes screen points with y up, as WorldToScreenPoint returns them, unlike img.At
            // further down, which counts rows from the top.
            const Rgb c = At(Vec2(float(x), float(y)));
            floor += Greenish(c);
            ball += Reddish(c);
            sky += c.b > c.r + 40 && c.b > c.g;
        }
    // Every fourth pixel both ways gives 135 * 240 = 32400 samples: the floor needs more than 6480
    // of them, the sky 3240 and the ball 162.
    const int samples = (img.width / 4) * (img.height / 4);
    EXPECT_GT(floor, samples / 5);
    EXPECT_GT(sky, samples / 10);
    EXPECT_GT(ball, samples / 200);

    // The floor fills the bottom of the screen below the centre; the ball sits where the
    // camera projects its centre.
    EXPECT_TRUE(Greenish(At({270, 150})));
    EXPECT_TRUE(Greenish(At({60, 300})));
    // Projecting the ball's centre ties the camera's arithmetic to what is drawn: a mismatch
    // between the two would put the sample off the ball.
    const Vec3 ballOnScreen = camera->WorldToScreenPoint(sphere->transform().Position());
    EXPECT_TRUE(Reddish(At({ballOnScreen.x, ballOnScreen.y})));
    EXPECT_TRUE(Reddish(At({ballOnScreen.x + 20, ballOnScreen.y + 20})));

    // The label's yellow pixels are inside its rectangle and nowhere else.
    engine.UI().RefreshLayout();
    const Rect r = textRect->ScreenRect();
    // Strong red rules out the floor, strong green the ball and low blue the sky, so the label can
    // be counted by colour alone.
    auto yellow = [](Rgb c) { return c.r > 200 && c.g > 170 && c.b < 90; };
    int inside = 0, outside = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
        {
            // Converts an image pixel to the screen point at its centre. Image rows run down and
            // screen y runs up, so row 0 of 960 becomes y = 959.5.
            const Vec2 p(float(x) + 0.5f, float(img.height - 1 - y) + 0.5f);
            const uint8_t* px = img.At(x, y);
            if (!yellow({px[0], px[1], px[2]}))
                continue;
            (r.Contains(p) ? inside : outside)++;
        }
    EXPECT_GT(inside, 1500); // seven glyphs 60 pixels high
    EXPECT_EQ(outside, 0);
    EXPECT_GT(renderer->Stats().meshes, 1);
}

// The parameter reaches the fixture's constructor through GetParam(), and the generator turns it
// into a readable suffix for the test's name.
INSTANTIATE_TEST_SUITE_P(Contexts, RenderSceneTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "GLES" : "GL"; });

TEST_F(RenderTest, CanvasGroupAlphaBlendsAPanelOverTheBackground)
{
    MakeCamera({0, 0, -10}, {0, 0, 0}).backgroundColor = Color(0, 0, 0);
    GameObject& canvasObject = Make("Canvas");
    canvasObject.AddComponent<Canvas>();
    GameObject& panel = Make("Panel", &canvasObject.transform());
    auto& rect = panel.AddComponent<RectTransform>();
    // 400 units are 200 pixels on this canvas, so the panel covers the centre of the screen and
    // leaves the corner sample at (20, 20) on the background.
    rect.SetSizeDelta({400, 400});
    panel.AddComponent<Image>().color = Color(1, 1, 1, 1);
    auto& group = panel.AddComponent<CanvasGroup>();

    const Vec2 centre(270, 480);
    struct Case
    {
        float alpha;
        int grey;
    };
    // White over black leaves 255 * alpha, so 0.5 gives 127.5, or 128. Blending in linear light
    // and encoding the result as sRGB would give about 188, so this also pins the space the blend
    // works in.
    for (const Case& k : {Case{1.0f, 255}, Case{0.5f, 128}, Case{0.0f, 0}})
    {
        // The same group is changed between shots, so a new alpha has to show without rebuilding
        // the panel.
        group.alpha = k.alpha;
        Shoot("panel-alpha");
        const Rgb px = At(centre);
        EXPECT_NEAR(px.r, k.grey, 3) << "alpha " << k.alpha;
        EXPECT_EQ(At({20, 20}).r, 0) << "outside the panel, alpha " << k.alpha;
    }
}

TEST_F(RenderTest, BlendShapesSwellTheCharacterAndFlattenTheTrampoline)
{
    MakeCamera({0, 0.6f, -3}, {0, 0.5f, 0}).backgroundColor = Color(0, 0, 0);
    auto& body = MakeMesh<SkinnedMeshRenderer>("Body", "character", {0, 0, 0}, {1.5f, 1.5f, 1.5f},
                                               Color(0.3f, 0.6f, 1.0f));
    // Counts blue samples in the latest frame, taking every second pixel both ways. Black has no
    // blue, so what passes is the mesh. Call it after Shoot, or it measures the previous picture.
    auto covered = [&]
    {
        int n = 0;
        for (int y = 0; y < frame.height; y += 2)
            for (int x = 0; x < frame.width; x += 2)
                n += frame.At(x, y)[2] > 40;
        return n;
    };
    Shoot("character-empty");
    const int empty = covered();
    // Guards the comparisons below: with nothing drawn, growth relative to an empty picture would
    // mean little.
    ASSERT_GT(empty, 1000);
    for (int shape = 0; shape < 4; ++shape)
    {
        body.SetBlendShapeWeight(shape, 100);
        Shoot("character-shape" + std::to_string(shape));
        EXPECT_GT(covered(), empty + 100) << "blend shape " << shape << " alone";
        // Back to 0 before the next shape, so that each picture shows one shape alone.
        body.SetBlendShapeWeight(shape, 0);
    }
    for (int shape = 0; shape < 4; ++shape)
        body.SetBlendShapeWeight(shape, 100);
    Shoot("character-full");
    EXPECT_GT(covered(), empty * 3 / 2);

    // The bed seen from the side: flattened, it is a thin band.
    body.gameObject().SetActive(false);
    // The body has been switched off by now. It has the same blue as the bed, and covered() could
    // not tell them apart.
    auto& bed = MakeMesh<SkinnedMeshRenderer>("Bed", "trampolineBed", {0, 0.3f, 0}, {2, 2, 2},
                                              Color(0.3f, 0.6f, 1.0f));
    Shoot("bed-puffed");
    const int puffed = covered();
    bed.SetBlendShapeWeight(0, 100);
    Shoot("bed-flat");
    // Flattening lowers the bed's top from 0.2 to under 0.06 in mesh units, so seen from the side
    // it must lose more than a third of its area.
    EXPECT_LT(covered(), puffed * 2 / 3);
}

// Bodies of one mesh are one draw; each still swells by its own weights.
TEST_F(RenderTest, BodiesSharingAMeshSwellEachByItsOwnWeights)
{
    MakeCamera({0, 0.6f, -4}, {0, 0.5f, 0}).backgroundColor = Color(0, 0, 0);
    auto& left = MakeMesh<SkinnedMeshRenderer>("Left", "character", {-0.9f, 0, 0}, {1.2f, 1.2f, 1.2f},
                                               Color(0.3f, 0.6f, 1.0f));
    MakeMesh<SkinnedMeshRenderer>("Right", "character", {0.9f, 0, 0}, {1.2f, 1.2f, 1.2f},
                                  Color(0.3f, 0.6f, 1.0f));
    // Blue pixels in the left and the right half of the frame.
    auto covered = [&](bool leftHalf)
    {
        int n = 0;
        // The halves are columns 0 to 269 and 270 to 539. Both start on an even column, so they
        // get equal numbers of samples and can be compared directly.
        for (int y = 0; y < frame.height; y += 2)
            for (int x = leftHalf ? 0 : frame.width / 2; x < (leftHalf ? frame.width / 2 : frame.width);
                 x += 2)
                n += frame.At(x, y)[2] > 40;
        return n;
    };
    Shoot("bodies-even");
    // The statistic counts bodies, not draws: two are expected even though they share one mesh.
    EXPECT_EQ(renderer->Stats().meshes, 2);
    const int even = covered(true);
    EXPECT_NEAR(covered(false), even, even / 10);
    for (int shape = 0; shape < 4; ++shape)
        left.SetBlendShapeWeight(shape, 100);
    Shoot("bodies-left-swollen");
    EXPECT_GT(covered(true), even * 5 / 4);
    // The right body must keep its earlier area. Weights applied to the shared mesh instead of to
    // one body would swell it as well.
    EXPECT_NEAR(covered(false), even, even / 10);
}

TEST_F(RenderTest, CharactersCastASoftShadowBelowThemThatFadesAsTheyRise)
{
    auto& cam = MakeCamera({0, 6, -4}, {0, 0, 0});
    MakeMesh("Floor", "box", {0, -0.5f, 0}, {20, 1, 20}, Color(0.9f, 0.9f, 0.9f));
    auto& body = MakeMesh<SkinnedMeshRenderer>("Body", "character", {0, 0, 0}, {1.5f, 1.5f, 1.5f},
                                               Color(1, 0.2f, 0.2f));
    // Just behind the feet, where the body does not cover the ground, and far from it.
    const Vec3 near = cam.WorldToScreenPoint({0, 0, 0.33f});
    // A ground point three units to the side, out of the shadow's reach, gives the brightness of
    // the bare floor. The floor is flat and grey, so one channel of it is enough to compare.
    const Vec3 far = cam.WorldToScreenPoint({3, 0, 0});
    Shoot("shadow-grounded");
    const int lit = At({far.x, far.y}).g, grounded = At({near.x, near.y}).g;
    EXPECT_LT(grounded, lit - 30);
    body.transform().SetPosition({0, 2, 0});
    Shoot("shadow-raised");
    const int raised = At({near.x, near.y}).g;
    EXPECT_GT(raised, grounded + 10);
    // Raised by two units, the shadow must be lighter than on the ground yet still visible, so it
    // has to fade gradually, not switch off.
    EXPECT_LT(raised, lit - 5);
    body.transform().SetPosition({0, 5, 0});
    Shoot("shadow-high");
    // Exact equality: at height 5 the shadow must be gone altogether, not merely faint.
    EXPECT_EQ(At({near.x, near.y}).g, lit);
}

TEST_F(RenderTest, ATextureWithClearPixelsLetsTheSceneShowThrough)
{
    // The camera looks almost straight down. The 0.01 in z keeps the view from being exactly
    // vertical, where the usual up vector gives no sideways direction.
    MakeCamera({0, 10, 0.01f}, {0, 0, 0}).backgroundColor = Color(0, 0, 1);
    // The arrow mesh is 10 units long in x and 1 in z, so this scale makes a strip 1 by 4.
    auto& strip = MakeMesh("Arrow", "arrow", {0, 0, 0}, {0.1f, 1, 4}, Color(1, 1, 0));
    strip.material().SetMainTexture("arrow");
    Shoot("arrow");
    int yellow = 0, blue = 0;
    for (int y = 0; y < frame.height; y += 2)
        for (int x = 0; x < frame.width; x += 2)
        {
            const uint8_t* p = frame.At(x, y);
            // The limits leave blended pixels out of both counts: an even mix of yellow and blue
            // is about (128, 128, 128) and is neither.
            yellow += p[0] > 200 && p[2] < 60;
            blue += p[2] > 200 && p[0] < 60;
        }
    EXPECT_GT(yellow, 500);
    EXPECT_GT(blue, 500);
}

TEST_F(RenderTest, ObjectsSharingAMeshKeepTheirOwnPlaceColourAndMirroring)
{
    auto& cam = MakeCamera({0, 0, -8}, {0, 0, 0});
    cam.backgroundColor = Color(0, 0, 0);
    struct Case
    {
        float x;
        Vec3 scale;
        Color color;
    };
    // The -1 in x makes the scale's determinant negative, which reverses the winding of the
    // triangles on screen. Face culling has to follow that sign, or the middle box would show its
    // inner back faces.
    const Case cases[] = {
        {-2.5f, {1, 1, 1}, {1, 0, 0}},
        {0, {-1, 1, 1}, {0, 1, 0}}, // mirrored: its faces still point out
        {2.5f, {1, 1.5f, 1}, {0, 0, 1}},
    };
    for (const Case& c : cases)
        MakeMesh("Box", "box", {c.x, 0, 0}, c.scale, c.color);
    Shoot("instances");
    EXPECT_EQ(renderer->Stats().meshes, 3);
    for (const Case& c : cases)
    {
        const Vec3 p = cam.WorldToScreenPoint({c.x, 0, 0});
        const Rgb px = At({p.x, p.y});
        // Lit by the sun: the front face, not the inside of the back one.
        EXPECT_GT(c.color.r > 0 ? px.r : c.color.g > 0 ? px.g : px.b, 180) << "box at " << c.x;
        // Each colour has one channel set, and the ternary adds up the other two. Their sum stays
        // low only if the box kept its own colour among instances of the same mesh.
        EXPECT_LT(c.color.r > 0   ? px.g + px.b
                  : c.color.g > 0 ? px.r + px.b
                                  : px.r + px.g,
                  40)
            << "box at " << c.x;
    }
    // The tall one reaches above the others.
    const Vec3 top = cam.WorldToScreenPoint({2.5f, 0.7f, -0.5f});
    // The blue box is 1.5 high, so its front face reaches y = 0.75 and contains 0.7. The others
    // end at 0.5, so in the same pixel row the red box's column must be black.
    EXPECT_GT(At({top.x, top.y}).b, 100);
    EXPECT_EQ(At({cam.WorldToScreenPoint({-2.5f, 0.7f, -0.5f}).x, top.y}).r, 0);
}

// Which meshes are drawn, and in which version, is the render list's (RenderListTest); here the far
// version is seen on screen.
TEST_F(RenderTest, AFarMeshStillShowsInItsFarVersion)
{
    auto& cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    cam.backgroundColor = Color(0, 0, 0);
    MakeMesh("Ahead", "sphere", {0, 0, 0}, {1, 1, 1}, Color(1, 0, 0));
    // Raised as well as distant, so the near sphere does not hide it: its slope from the camera is
    // 12 / 65, about 0.18, while the near one reaches about 0.1.
    MakeMesh("Far", "sphere", {0, 12, 60}, {1, 1, 1}, Color(0, 1, 0));
    Shoot("culling");
    // The exact count protects the two index reads below.
    ASSERT_EQ(renderer->List().opaque.size(), 2u);
    // Both objects ask for "sphere", so different mesh pointers mean that two versions of it were
    // chosen.
    EXPECT_NE(renderer->List().opaque[0].mesh, renderer->List().opaque[1].mesh);
    EXPECT_GT(At({270, 480}).r, 150);
    const Vec3 far = cam.WorldToScreenPoint({0, 12, 60});
    EXPECT_GT(At({far.x, far.y}).g, 150);
}

TEST_F(RenderTest, ATextWhoseFontIsMissingWarnsOnceAndUsesTheDefault)
{
    MakeCamera({0, 0, -5}, {0, 0, 0}).backgroundColor = Color(0, 0, 0);
    GameObject& canvasObject = Make("Canvas");
    canvasObject.AddComponent<Canvas>();
    GameObject& label = Make("Label", &canvasObject.transform());
    label.AddComponent<RectTransform>().SetSizeDelta({1000, 400});
    auto& text = label.AddComponent<Text>();
    text.SetText("MAX");
    text.fontSize = 300;
    text.font = "fonts/NoSuchFont.ttf";
    Shoot("missing-font");
    // The second frame needs the same missing font again, which is what shows that the warning is
    // not repeated.
    Shoot("missing-font");
    int lit = 0;
    for (int y = 0; y < frame.height; y += 2)
        for (int x = 0; x < frame.width; x += 2)
            lit += frame.At(x, y)[0] > 200;
    EXPECT_GT(lit, 1000);
    int warnings = 0;
    // Matches the level and the file name, so the wording around the name can change without
    // breaking the test.
    for (const LogEntry& e : log.Entries())
        warnings += e.level == LogLevel::Warning && e.text.find("NoSuchFont.ttf") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(RenderTest, AWorldSpaceCanvasSitsInTheSceneBehindWhatIsInFrontOfIt)
{
    auto& cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    cam.backgroundColor = Color(0, 0, 0);
    GameObject& canvasObject = Make("Price");
    auto& canvas = canvasObject.AddComponent<Canvas>();
    canvas.renderMode = CanvasRenderMode::WorldSpace;
    // Enabled as a screen-space canvas first, it scaled and moved its transform to the screen.
    canvasObject.transform().SetLocalScale({1, 1, 1});
    canvasObject.transform().SetPosition({0, 0, 0});
    canvasObject.AddComponent<RectTransform>().SetSizeDelta({2, 1});
    GameObject& panel = Make("Panel", &canvasObject.transform());
    auto& rect = panel.AddComponent<RectTransform>();
    // Anchors at opposite corners with a zero size delta stretch the panel over its parent, so it
    // spans x from -1 to 1 and y from -0.5 to 0.5 in the world.
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    panel.AddComponent<Image>().color = Color(1, 0, 0);
    // A pillar in front of the left half.
    MakeMesh("Pillar", "box", {-0.5f, 0, -1}, {0.5f, 3, 0.5f}, Color(0, 0, 1));
    Shoot("world-canvas");
    const Vec3 right = cam.WorldToScreenPoint({0.7f, 0, 0});
    // The line of sight through the pillar's centre meets the canvas plane at x = -0.5 * 5 / 4 =
    // -0.625, which is on the panel. Blue without red there shows that the canvas is hidden by
    // nearer geometry.
    const Vec3 left = cam.WorldToScreenPoint({-0.5f, 0, -1});
    // y = 0.8 is above the panel's top edge at 0.5, so red here would mean the canvas was drawn at
    // the wrong size.
    const Vec3 above = cam.WorldToScreenPoint({0.7f, 0.8f, 0});
    EXPECT_GT(At({right.x, right.y}).r, 200);
    EXPECT_EQ(At({left.x, left.y}).r, 0);
    EXPECT_GT(At({left.x, left.y}).b, 100);
    EXPECT_EQ(At({above.x, above.y}).r, 0);
}

TEST_F(RenderTest, AJoystickWithoutImagesShowsARingAndKnobWhileHeld)
{
    MakeCamera({0, 0, -5}, {0, 0, 0}).backgroundColor = Color(0, 0, 0);
    GameObject& canvasObject = Make("Canvas");
    canvasObject.AddComponent<Canvas>(); // 1080 x 1920 units on 540 x 960 pixels
    auto& stick = Make("Joystick", &canvasObject.transform()).AddComponent<Joystick>();
    stick.handleRange = 100; // 50 pixels

    auto grey = [&](Vec2 p) { return At(p).r; };
    const Vec2 base(200, 300);
    Shoot("joystick-idle");
    EXPECT_EQ(grey(base), 0);
    // The press and the move are both queued before the shot, so the next picture has to reflect
    // the two together.
    engine.Input().Push(InputEvent::PointerDown(base));
    // The pointer goes 200 pixels to the right, past the 50 that the handle may travel, so the
    // knob must stop at (250, 300) instead of following it.
    engine.Input().Push(InputEvent::PointerMove(base + Vec2(200, 0)));
    Shoot("joystick-held");
    const Vec2 knob = base + Vec2(50, 0);
    EXPECT_GT(grey(knob), 200);                    // the knob, at the end of the handle's range
    EXPECT_NEAR(grey(base - Vec2(40, 0)), 77, 15); // the ring round the press point
    // 100 pixels above the press point lies beyond the ring, so nothing may be drawn there.
    EXPECT_EQ(grey(base + Vec2(0, 100)), 0);
    engine.Input().Push(InputEvent::PointerUp(base + Vec2(200, 0)));
    Shoot("joystick-released");
    EXPECT_EQ(grey(knob), 0);
}

TEST_F(RenderTest, ParticlesDrawAsDotsFacingTheCamera)
{
    MakeCamera({0, 0, -5}, {0, 0, 0}).backgroundColor = Color(0, 0, 0);
    GameObject& o = Make("Sparks");
    auto& ps = o.AddComponent<ParticleSystem>();
    // With automatic play off, Emit(1) supplies the single particle. Zero speed and a long
    // lifetime keep it in view, and equal start and end values make its look independent of its
    // age.
    ps.playOnAwake = false;
    ps.startSpeed = {0, 0};
    ps.lifetime = 10;
    ps.startSize = ps.endSize = 1.0f;
    ps.startColor = ps.endColor = Color(0, 1, 0);
    ps.Emit(1);
    Shoot("particle");
    EXPECT_GT(At({270, 480}).g, 200);
    EXPECT_EQ(At({270, 800}).g, 0);
}

TEST_F(RenderTest, UnknownMeshNamesWarnOnceAndDrawNothing)
{
    MakeCamera({0, 0, -5}, {0, 0, 0}).backgroundColor = Color(0, 0, 0);
    // Scaled to 3 and placed at the origin, any substitute mesh would cover the centre pixel, so
    // black there means that nothing was drawn.
    MakeMesh("Mystery", "teapot", {}, {3, 3, 3}, Color(1, 0, 0));
    Shoot("unknown");
    Shoot("unknown");
    EXPECT_EQ(At({270, 480}).r, 0);
    // The whole message is compared, so a change to its wording must be made here too. Two frames
    // were drawn, and still one entry is expected.
    EXPECT_EQ(log.CountOf("renderer: no mesh is called \"teapot\"; its renderers draw nothing"), 1);
}
} // namespace
