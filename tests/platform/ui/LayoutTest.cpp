// Canvas scaling and rectangle layout: anchors, pivots, stretching, screens of other sizes.
#include "UIFixture.hpp"

#include "platform/assets/AssetDatabase.hpp"

#include <cmath>

namespace ui_test
{
namespace
{
// Rectangles are in screen pixels, with x and y at the lower-left corner and y growing upwards.
void ExpectRect(const platform::Rect& got, platform::Rect want)
{
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

// Adds nothing to the base fixture but a suite name for these tests.
class Layout : public UITest
{
};

TEST_F(Layout, CanvasScaleFollowsTheScreenByWidthHeightOrBetween)
{
    // The reference is 1080 x 1920. Match 0 takes the width ratio and 1 the height ratio; between
    // them the blend is geometric, so 540 x 1920 at 0.5 mixes 0.5 and 1 into 0.7071, not 0.75.
    // Expand takes the smaller ratio: 3440 x 1440 gives 3.19 and 0.75, so 0.75. Shrink takes the
    // larger.
    struct Case
    {
        int w, h;
        float match;
        float scale;
        CanvasScreenMatch mode = CanvasScreenMatch::MatchWidthOrHeight;
    } cases[] = {
        {540, 960, 0, 0.5f},
        {1080, 1920, 0, 1},
        {1080, 1080, 0, 1},
        {1080, 1080, 1, 0.5625f},
        {540, 1920, 0, 0.5f},
        {540, 1920, 1, 1},
        {540, 1920, 0.5f, std::sqrt(0.5f)},
        // Expand fits the reference rectangle by its tighter side, Shrink fills by the looser;
        // the match weight is not read.
        {1920, 1080, 0, 0.5625f, CanvasScreenMatch::Expand},
        {3440, 1440, 0, 0.75f, CanvasScreenMatch::Expand},
        {360, 640, 1, 1.0f / 3, CanvasScreenMatch::Expand},
        {1080, 2400, 0, 1, CanvasScreenMatch::Expand},
        {1920, 1080, 0, 1920.0f / 1080, CanvasScreenMatch::Shrink},
    };
    for (const Case& c : cases)
    {
        input().SetScreenSize(c.w, c.h);
        canvas->matchWidthOrHeight = c.match;
        canvas->screenMatch = c.mode;
        // Lays the canvas out for the new size straight away, without running a frame.
        ui().RefreshLayout();
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match) +
                     " mode " + std::to_string(int(c.mode)));
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-5f);
        // Size is in canvas units and must cover the screen once scaled: 1080 x 1080 at 0.5625
        // makes a canvas of 1920 x 1920.
        EXPECT_NEAR(canvas->Size().x * c.scale, float(c.w), 1e-2f);
        EXPECT_NEAR(canvas->Size().y * c.scale, float(c.h), 1e-2f);
        EXPECT_EQ(canvasObject->transform().Position(), Vec3(c.w * 0.5f, c.h * 0.5f, 0));
    }
}

TEST_F(Layout, AnchorsPivotAndStretchPlaceRectsInScreenPixels)
{
    // Top-right corner, 20 units in; canvas units are half a pixel on this screen.
    RectTransform& corner = Rect("Corner", {200, 100}, {-20, -20}, nullptr, {1, 1}, {1, 1}, {1, 1});
    // Stretched over its parent, the size delta shrinks it: 200 - 20 by 100 - 20 units, which is
    // 90 x 40 px with a margin of 5 px on each side.
    RectTransform& inner = Rect("Inner", {-20, -20}, {}, &corner.gameObject(), {0, 0}, {1, 1});
    // Stretched in width alone: the 0 adds nothing to the canvas width, while 300 is the full
    // height because both anchors share the same y.
    RectTransform& bottom = Rect("Bottom", {0, 300}, {0, 40}, nullptr, {0, 0}, {1, 0}, {0.5f, 0});
    RectTransform& centre = Rect("Centre", {400, 200}, {100, 0});

    // The pivot is the top-right corner, 10 px in from (540, 960), so at (530, 950); taking off
    // 100 x 50 px gives (430, 900).
    ExpectRect(corner.ScreenRect(), {430, 900, 100, 50});
    ExpectRect(inner.ScreenRect(), {435, 905, 90, 40});
    ExpectRect(bottom.ScreenRect(), {0, 20, 540, 150});
    ExpectRect(centre.ScreenRect(), {220, 430, 200, 100});
    // World positions under a screen-space canvas are pixels: the pivot's.
    EXPECT_TRUE(NearlyEqual(corner.transform().Position(), Vec3(530, 950, 0)));
    // Size reports canvas units with the stretch worked in, so it differs from both the size delta
    // and the pixel rectangle.
    EXPECT_EQ(inner.Size(), Vec2(180, 80));
    EXPECT_EQ(bottom.Size(), Vec2(1080, 300));
    EXPECT_EQ(corner.AnchoredPosition(), Vec2(-20, -20));
}

TEST_F(Layout, ANewScreenSizeKeepsAnchoredPositionsAndStretchesWithTheCanvas)
{
    RectTransform& corner = Rect("Corner", {200, 100}, {-20, -20}, nullptr, {1, 1}, {1, 1}, {1, 1});
    RectTransform& inner = Rect("Inner", {-20, -20}, {5, 0}, &corner.gameObject(), {0, 0}, {1, 1});
    RectTransform& bar = Rect("Bar", {0, 100}, {}, nullptr, {0, 1}, {1, 1}, {0.5f, 1});

    // A square screen as wide as the reference: scale 1, the canvas 1080 x 1080.
    input().SetScreenSize(1080, 1080);
    ui().RefreshLayout();
    // At scale 1 a unit is a pixel: 1080 - 20 - 200 = 860 and 1080 - 20 - 100 = 960. The inner one
    // starts 10 px further in and is shifted 5 to the right, hence 875.
    ExpectRect(corner.ScreenRect(), {860, 960, 200, 100});
    ExpectRect(inner.ScreenRect(), {875, 970, 180, 80});
    ExpectRect(bar.ScreenRect(), {0, 980, 1080, 100});
    EXPECT_EQ(corner.AnchoredPosition(), Vec2(-20, -20));
    EXPECT_TRUE(NearlyEqual(Vec3(inner.AnchoredPosition().x, inner.AnchoredPosition().y, 0), Vec3(5, 0, 0)));

    // The UI pass of the next frame follows a resize fed as an event.
    input().Push(InputEvent::Resize(540, 960));
    // The frame both applies the queued resize and lays out again, so no explicit refresh is
    // needed.
    Frames(1);
    ExpectRect(corner.ScreenRect(), {430, 900, 100, 50});
}

TEST_F(Layout, ChangingAnchorsPivotOrSizeKeepsEveryAnchoredPosition)
{
    RectTransform& panel = Rect("Panel", {400, 400}, {100, 50});
    // Anchored to the panel's lower-left corner, so it has to follow whenever the panel's
    // rectangle moves.
    RectTransform& child = Rect("Child", {50, 50}, {10, 10}, &panel.gameObject(), {0, 0}, {0, 0});

    // The anchored position locates the pivot, so keeping it while the pivot changes shifts the
    // rectangle: its centre was at (320, 505), and now its lower-left corner is.
    panel.SetPivot({0, 0});
    EXPECT_EQ(panel.AnchoredPosition(), Vec2(100, 50));
    // Pivot at the bottom-left corner: the rectangle now starts at the anchor plus the offset.
    ExpectRect(panel.ScreenRect(), {270 + 50, 480 + 25, 200, 200});
    // The child's pivot is its centre: 5 px from the panel's corner, less half of its 25 px size.
    ExpectRect(child.ScreenRect(), {270 + 50 + 5 - 12.5f, 480 + 25 + 5 - 12.5f, 25, 25});

    panel.SetSizeDelta({600, 400});
    // The reference point moves from the canvas centre to its lower-left corner. The offset of
    // (100, 50) units stays, so the panel jumps to (50, 25) px instead of holding its place on
    // screen.
    panel.SetAnchors({0, 0}, {0, 0});
    EXPECT_EQ(panel.AnchoredPosition(), Vec2(100, 50));
    EXPECT_EQ(child.AnchoredPosition(), Vec2(10, 10));
    ExpectRect(panel.ScreenRect(), {50, 25, 300, 200});
}

TEST_F(Layout, MovingTheTransformMovesTheAnchoredPosition)
{
    RectTransform& icon = Rect("Icon", {100, 100});
    icon.transform().SetPosition(Vec3(100, 200, 0)); // pixels
    // The offset is worked back from pixels: (100 - 270) / 0.5 = -340 and (200 - 480) / 0.5 =
    // -560.
    EXPECT_TRUE(
        NearlyEqual(Vec3(icon.AnchoredPosition().x, icon.AnchoredPosition().y, 0), Vec3(-340, -560, 0)));
    ExpectRect(icon.ScreenRect(), {75, 175, 50, 50});
    // A layout pass that still held the old anchored position would pull the icon back to the
    // centre here.
    Frames(1);
    EXPECT_TRUE(NearlyEqual(icon.transform().Position(), Vec3(100, 200, 0))) << "the UI pass leaves it alone";
}

TEST_F(Layout, ScaleAndRotationReachTheScreenRectAndHitTests)
{
    RectTransform& r = Rect("R", {200, 100});
    r.transform().SetLocalScale(Vec3(2, 2, 1));
    // 100 x 50 px doubled about the centre pivot at (270, 480).
    ExpectRect(r.ScreenRect(), {170, 430, 200, 100});
    r.transform().SetLocalEulerAngles(Vec3(0, 0, 90));
    // After a quarter turn the width and height change places around the same centre.
    ExpectRect(r.ScreenRect(), {220, 380, 100, 200});
    // 90 px above the centre lies inside the turned rectangle alone, and 90 px to the right inside
    // the unturned one alone, so the pair shows that hit tests use the rotation.
    EXPECT_TRUE(r.ContainsScreenPoint({270, 570}));
    EXPECT_FALSE(r.ContainsScreenPoint({360, 480}));
    // A zero scale has no inverse to map the point back with, so even the centre must count as a
    // miss.
    r.transform().SetLocalScale(Vec3(0, 0, 1));
    EXPECT_FALSE(r.ContainsScreenPoint({270, 480})) << "scaled to nothing";
}

TEST_F(Layout, ScenesSetRectFieldsAndTheDesignPositionPlacesTheElement)
{
    // The object has both a design position and an anchored position, to show which one wins on
    // each axis.
    engine.Assets().SetFileReader(
        [](const std::string& path, std::string& text, std::string& error)
        {
            if (path == "build.json")
                text = R"({"scenes": ["scenes/Ui.json"]})";
            else if (path == "scenes/Ui.json")
                text =
                    R"({"objects": [{"id": "Hud", "components": [{"type": "Canvas", "matchWidthOrHeight": 1}],
                  "children": [{"id": "Coins", "position": [999, 999, 3], "components": [
                    {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                     "sizeDelta": [300, 120], "anchoredPosition": [40, -40]},
                    {"type": "Text", "text": "25", "fontSize": 60, "alignment": "MiddleLeft"}]}]}]})";
            else
            {
                error = "no such file";
                return false;
            }
            return true;
        });
    ASSERT_TRUE(engine.LoadSceneNow("Ui")) << log.Entries().back().text;
    GameObject* coins = scene().Find("Coins");
    ASSERT_TRUE(coins);
    auto* rt = coins->GetComponent<RectTransform>();
    auto* text = coins->GetComponent<Text>();
    ASSERT_TRUE(rt && text);
    EXPECT_EQ(text->GetText(), "25");
    EXPECT_EQ(text->alignment, TextAnchor::MiddleLeft);
    // The scene does not set this field, so it is the default: text lets presses through.
    EXPECT_FALSE(text->raycastTarget);
    // The height ratio is 960 / 1920 = 0.5. The top-left pivot sits 20 px in from the left and 20
    // px below the top, and the 60 px height is taken off to reach the lower edge.
    ExpectRect(rt->ScreenRect(), {20, 960 - 20 - 60, 150, 60});
    // The anchors replace x and y, both 999 in the scene, while z is kept from the design
    // position.
    EXPECT_FLOAT_EQ(coins->transform().LocalPosition().z, 3);
}

TEST_F(Layout, DrawListFollowsHierarchyOrderWithGroupAlphaAndLeavesOutWhatCoversNothing)
{
    RectTransform& back = Stretch("Back");
    back.gameObject().AddComponent<Image>();
    RectTransform& panel = Rect("Panel", {400, 400});
    // A group's alpha multiplies that of its own object's graphic and of the graphics beneath it.
    panel.gameObject().AddComponent<CanvasGroup>().alpha = 0.5f;
    panel.gameObject().AddComponent<Image>().color = Color(1, 0, 0, 0.8f);
    RectTransform& label = Rect("Label", {100, 50}, {}, &panel.gameObject());
    label.gameObject().AddComponent<Text>();
    RectTransform& hidden = Rect("Hidden", {10, 10});
    hidden.gameObject().AddComponent<Image>();
    hidden.gameObject().SetActive(false);
    // Covering no pixel: scaled away with what is under it, or of no width.
    RectTransform& shrunk = Rect("Shrunk", {50, 50});
    shrunk.gameObject().AddComponent<Image>();
    shrunk.transform().SetLocalScale(Vec3::Zero());
    // Its own scale is normal; it vanishes through its parent's zero scale.
    Rect("UnderShrunk", {20, 20}, {}, &shrunk.gameObject()).gameObject().AddComponent<Image>();
    Rect("NoWidth", {0, 30}).gameObject().AddComponent<Image>();

    GameObject& overlay = Make("Overlay");
    overlay.AddComponent<Canvas>().sortingOrder = 5;
    Rect("Top", {10, 10}, {}, &overlay).gameObject().AddComponent<Image>();
    // The canvases are drawn by rising sorting order, so the overlay at 5 comes after this one.
    canvas->sortingOrder = 1;

    std::vector<UIDrawItem> items;
    ui().BuildDrawList(items);
    std::vector<std::string> order;
    for (const auto& item : items)
        order.push_back(item.graphic->gameObject().Name());
    EXPECT_EQ(order, (std::vector<std::string>{"Back", "Panel", "Label", "Top"}));
    // 0.8 of its own times 0.5 from the group; the label below is opaque itself and gets the plain
    // 0.5.
    EXPECT_FLOAT_EQ(items[1].color.a, 0.4f);
    EXPECT_FLOAT_EQ(items[2].color.a, 0.5f);
    // Corner 2 is the top-right one, here that of the whole screen, in pixels.
    EXPECT_TRUE(NearlyEqual(items[0].corners[2], Vec3(540, 960, 0)));
}
} // namespace
} // namespace ui_test
