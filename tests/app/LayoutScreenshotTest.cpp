// The screen overlay on windows of other shapes than the portrait phone it was laid out for:
// from a small phone to a landscape monitor and an ultrawide one, the panels' buttons and prices
// stay on screen, the coin bar keeps to a corner of the park, and the park stays framed. The
// 1920 x 1080 frame of the upgrade panel is drawn (LevelScreenshot.hpp: where, and how to keep it).
#include "LevelScreenshot.hpp"

#include "platform/render/Camera.hpp"
#include "platform/ui/UISystem.hpp"

namespace level_test
{
namespace
{
using frame_pixels::Rgb;

const char* const Prices[] = {"PriceWorkerSpeed", "PriceWorkers", "PriceTrampolineCapacity"};

bool Inside(Rect r, Vec2 screen)
{
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= screen.x + 0.5f && r.y + r.height <= screen.y + 0.5f;
}

class ScreenLayout : public LevelTest
{
protected:
    Rect ScreenRectOf(const std::string& name)
    {
        return Named(name).gameObject().GetComponent<RectTransform>()->ScreenRect();
    }
};

TEST_F(ScreenLayout, EveryWindowShapeKeepsTheButtonsAndPricesOnScreenAndTheParkFramed)
{
    engine.Preferences().SetInt("CountCoin", 1000);
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frames(5);
    struct Size
    {
        int w, h;
    } sizes[] = {{360, 640}, {540, 960}, {1080, 2400}, {1080, 1920}, {1280, 800}, {1920, 1080}, {3440, 1440}};
    Camera* camera = Camera::Main(engine);
    ASSERT_NE(camera, nullptr);
    for (const Size& s : sizes)
    {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        engine.Input().SetScreenSize(s.w, s.h);
        engine.UI().RefreshLayout();
        const Vec2 screen(float(s.w), float(s.h));
        for (const char* name : {"ButtonTapToStart", "ButtonSettings", "ButtonContinue", "ButtonRestart",
                                 "ButtonPause", "ButtonResume", "ButtonPauseSettings", "CardWorkerSpeed",
                                 "CardWorkers", "CardTrampolineCapacity", "CoinBar"})
            EXPECT_TRUE(Inside(ScreenRectOf(name), screen)) << name;
        for (const char* name : Prices)
            EXPECT_TRUE(Inside(ScreenRectOf(name), screen)) << name;
        const Rect bar = ScreenRectOf("CoinBar");
        EXPECT_LT(bar.width * bar.height / (screen.x * screen.y), 0.08f);
        // The player and the first trampoline's zone are in view at the start, whatever the shape.
        for (Vec3 p : {Player().transform().Position(), ZoneSpot(1)})
        {
            const Vec3 at = camera->WorldToScreenPoint(p);
            EXPECT_GT(at.z, 0);
            EXPECT_TRUE(at.x > 0 && at.x < screen.x && at.y > 0 && at.y < screen.y) << at.x << ", " << at.y;
        }
    }
}

class LayoutScreenshot : public LevelScreenshot
{
protected:
    static constexpr int Width = 1920, Height = 1080;
    LayoutScreenshot() : LevelScreenshot(Width, Height) {}
};

TEST_F(LayoutScreenshot, ALandscapeFrameOfTheUpgradePanelShowsEveryPriceAndKeepsTheCoinBarSmall)
{
    engine.Preferences().SetInt("CountCoin", 1000);
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frames(5);
    OpenUpgradePanel();
    if (HasFatalFailure())
        return;
    Draw("upgrade-panel-1920x1080");

    const Rect screen(0, 0, Width, Height);
    auto white = [](Rgb c) { return c.r > 225 && c.g > 225 && c.b > 225; };
    auto green = [](Rgb c) { return c.g > 170 && c.r < 110 && c.b > 70 && c.b < 150; };
    for (const char* name : Prices)
    {
        SCOPED_TRACE(name);
        const Rect price = ScreenRectOf(name);
        ASSERT_TRUE(Inside(price, Vec2(Width, Height)));
        // The digits in white on the button's green: drawn where the layout puts them.
        EXPECT_GT(Share(price, white, 1), 0.04f);
        EXPECT_GT(Share(price, green, 1), 0.3f);
    }
    // The bar's own dark rectangle is all it covers of the park.
    const Rect bar = ScreenRectOf("CoinBar");
    EXPECT_LT(bar.width * bar.height / (screen.width * screen.height), 0.08f);
    auto dim = [](Rgb c) { return c.r + c.g + c.b < 560; };
    EXPECT_GT(Share(Rect(bar.x + 4, bar.y + 4, bar.width - 8, 6), dim, 1), 0.8f);
    EXPECT_EQ(Problems(), "");
}
} // namespace
} // namespace level_test
