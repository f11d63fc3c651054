// The floating joystick: where it starts, its axes, the dead zone, the keyboard and the gamepad.
#include "UIFixture.hpp"

#include "platform/assets/AssetDatabase.hpp"

namespace ui_test
{
namespace
{
// handleRange 100 canvas units is 50 pixels on this screen.
constexpr float Range = 50;
// Pixels, measured from the bottom-left of a 540 x 960 screen. The point lies clear of the buttons
// and the panel the tests place, so a press here meets nothing but the stick.
constexpr Vec2 Start{100, 200};

// Each test gets a fresh stick on a child of the canvas object. That child has no RectTransform,
// so no rectangle limits where a press may start the stick until a test adds one.
class JoystickTest : public UITest
{
protected:
    JoystickTest()
    {
        GameObject& o = Make("Joystick", &canvasObject->transform());
        stick = &o.AddComponent<Joystick>();
        stick->handleRange = 100;
        stick->deadZone = 0.2f;
        // One frame runs before the test body, so the stick is already part of the running scene
        // when the first press arrives.
        Frames(1);
    }

    Vec2 Axes() const { return {stick->Horizontal(), stick->Vertical()}; }
    void ExpectAxes(Vec2 want, const char* why = "")
    {
        EXPECT_NEAR(stick->Horizontal(), want.x, 1e-5f) << why;
        EXPECT_NEAR(stick->Vertical(), want.y, 1e-5f) << why;
    }
    // Pointer events are queued and take effect in a frame, so the axes are worth reading only
    // after the frame that follows the move.
    void DragTo(Vec2 p)
    {
        Move(p);
        Frames(1);
    }

    // Not owned: the component belongs to its scene and the pointer dangles once another scene
    // replaces it.
    Joystick* stick;
};

// One press is held through the whole table, so the axes must follow the present offset from the
// press point and keep nothing from the case before.
TEST_F(JoystickTest, AxesFollowTheDragWithADeadZoneAndALengthBound)
{
    Down(Start);
    Frames(1);
    EXPECT_TRUE(stick->IsHeld());
    EXPECT_EQ(stick->BasePosition(), Start);
    ExpectAxes({0, 0});

    // Expected axes are the pixel offset divided by Range, zeroed below the dead zone and capped
    // at length 1. An offset of (5, 5) gives (0.1, 0.1), length 0.14, below 0.2, so zero. An
    // offset of (10, 0) gives exactly 0.2, which passes unchanged: the edge counts as outside the
    // zone and the remaining range is not rescaled. An offset of (150, 150) gives (3, 3), scaled
    // back to 0.707 on each axis.
    struct Case
    {
        Vec2 offset; // pixels
        Vec2 axes;
        const char* why;
    } cases[] = {
        {{Range, 0}, {1, 0}, "full right"},
        {{0, -Range * 0.5f}, {0, -0.5f}, "half down"},
        {{Range * 0.1f, Range * 0.1f}, {0, 0}, "inside the dead zone"},
        {{Range * 0.2f, 0}, {0.2f, 0}, "on its edge"},
        {{Range * 3, Range * 3}, {0.70710678f, 0.70710678f}, "far beyond: capped at length 1"},
        {{-Range * 2, 0}, {-1, 0}, "far left"},
    };
    for (const Case& c : cases)
    {
        DragTo(Start + c.offset);
        ExpectAxes(c.axes, c.why);
        EXPECT_LE(Axes().Length(), 1.0f + 1e-6f);
    }
    // The last case dragged 100 px, which is 200 canvas units, yet the handle stays at 100. The
    // offset is in canvas units, not pixels.
    EXPECT_NEAR(stick->HandleOffset().Length(), 100, 1e-3f) << "the handle stops at its range";

    // The release comes at full deflection, so the zeros below can come only from letting go and
    // not from where the finger was.
    Up(Start + Vec2(Range, 0));
    Frames(1);
    ExpectAxes({0, 0}, "released");
    EXPECT_FALSE(stick->Visible());
    EXPECT_EQ(stick->HandleOffset(), Vec2());
}

TEST_F(JoystickTest, APressOnAButtonOrABlockingPanelNeverStartsTheStick)
{
    MakeButton("Pause", {200, 200}); // a 100 px square at the centre
    Down(Vec2(270, 480));
    // A move of a full range: had the press started the stick, the axes would now read (1, 0).
    Move(Vec2(270 + Range, 480));
    Frames(1);
    EXPECT_FALSE(stick->IsHeld());
    ExpectAxes({0, 0});
    // Ends the first gesture, so the next press with the same pointer is a new one.
    Up(Vec2(270 + Range, 480));

    // 600 units down is 300 px, so the panel is a 200 px square centred at (270, 180). It has an
    // Image and no button: a plain graphic is enough to block the stick.
    RectTransform& panel = Rect("Popup", {400, 400}, {0, -600});
    panel.gameObject().AddComponent<Image>();
    Down(Vec2(270, 180));
    Frames(1);
    EXPECT_FALSE(stick->IsHeld());

    // A second finger elsewhere starts it while the first still rests on the panel.
    Down(Start, 3);
    // The id ties the move to the second finger, the one that owns the stick.
    Move(Start + Vec2(0, Range), 3);
    Frames(1);
    EXPECT_TRUE(stick->IsHeld());
    ExpectAxes({0, 1});
}

TEST_F(JoystickTest, OnTheCanvasObjectItLeavesTheCanvasButtonsTheirPresses)
{
    // The fixture's stick would compete for the same presses, so it is switched off first.
    stick->SetEnabled(false);
    // The canvas object is the parent of the buttons, so a stick here must still give way to its
    // own children.
    Joystick& j = canvasObject->AddComponent<Joystick>();
    RectTransform& bg = Rect("Base", {200, 200});
    bg.gameObject().AddComponent<Image>();
    j.background = &bg;
    MakeButton("Pause", {200, 200}, {0, 600}); // a 100 px square centred at (270, 780)
    Frames(1);
    Tap(Vec2(270, 780));
    EXPECT_EQ(Take(), Trace{"click Pause"});
    EXPECT_FALSE(j.IsHeld());
    Down(Start);
    Frames(1);
    EXPECT_TRUE(j.IsHeld());
    // The press has brought the background under this point, so a raycast that counted its Image
    // would return it.
    EXPECT_EQ(ui().Raycast(Start), nullptr) << "its background is no target";
}

TEST_F(JoystickTest, ItsAreaIsItsRectWhenItHasOne)
{
    // The lower half of the screen.
    auto& rt = stick->gameObject().AddComponent<RectTransform>();
    // The anchors span the full width and the lower half of the height: x from 0 to 540, y from 0
    // to 480 in pixels.
    rt.SetAnchors({0, 0}, {1, 0.5f});
    // With stretched anchors the size delta is added to the anchored span, so zero makes the
    // rectangle exactly that span.
    rt.SetSizeDelta({0, 0});
    Down(Vec2(270, 800));
    Frames(1);
    EXPECT_FALSE(stick->IsHeld());
    Up(Vec2(270, 800));
    Down(Vec2(270, 300));
    Frames(1);
    EXPECT_TRUE(stick->IsHeld());
}

// The steps depend on their order: a key stays held and the pad keeps its last value until a later
// event changes them. In the third step W, D and the left arrow are all down, D and the arrow
// cancel, and W alone is left.
TEST_F(JoystickTest, KeyboardAndGamepadFeedTheSameAxesAndTheLargestWins)
{
    struct Step
    {
        std::vector<InputEvent> events;
        Vec2 axes;
        const char* why;
    } steps[] = {
        {{InputEvent::KeyDown(Key::W)}, {0, 1}, "W"},
        {{InputEvent::KeyDown(Key::D)}, {0.70710678f, 0.70710678f}, "W and D: a diagonal of length 1"},
        {{InputEvent::KeyDown(Key::LeftArrow)}, {0, 1}, "left and right cancel"},
        {{InputEvent::KeyUp(Key::W), InputEvent::KeyUp(Key::D)}, {-1, 0}, "the left arrow alone"},
        {{InputEvent::KeyDown(Key::UpArrow)}, {-0.70710678f, 0.70710678f}, "left and up arrows"},
        {{InputEvent::KeyUp(Key::UpArrow), InputEvent::KeyUp(Key::LeftArrow), InputEvent::Stick({0.5f, 0})},
         {0.5f, 0},
         "the pad"},
        {{InputEvent::Stick({0.1f, 0.1f})}, {0, 0}, "the pad inside the dead zone"},
        {{InputEvent::Stick({2, 2})}, {0.70710678f, 0.70710678f}, "the pad capped at length 1"},
        {{InputEvent::Stick({0.3f, 0}), InputEvent::KeyDown(Key::S)}, {0, -1}, "the keyboard is further"},
        {{InputEvent::KeyUp(Key::S), InputEvent::Stick({0, 0})}, {0, 0}, "all idle"},
    };
    for (const Step& s : steps)
    {
        // All events of a step go in before one frame, so the axes are checked against their
        // combined result.
        for (const InputEvent& e : s.events)
            input().Push(e);
        Frames(1);
        ExpectAxes(s.axes, s.why);
    }

    // The touch stick against the pad.
    input().Push(InputEvent::Stick({0.4f, 0}));
    Down(Start);
    Move(Start + Vec2(0, Range * 0.8f));
    Frames(1);
    // The sources are compared by length and not added: touch at 40 of 50 px gives 0.8 against 0.4
    // from the pad, and the pad's x does not leak into the result.
    ExpectAxes({0, 0.8f}, "the touch stick is further");
    Up(Start + Vec2(0, Range * 0.8f));
    // The pad keeps its value until told otherwise, so it is centred before the arrow checks
    // expect zero.
    input().Push(InputEvent::Stick({0, 0}));

    // A panel that takes the left and right arrows: they stop steering, the letters and the up
    // and down arrows do not.
    stick->leftRightArrows = false;
    for (Key k : {Key::LeftArrow, Key::RightArrow})
    {
        input().Push(InputEvent::KeyDown(k));
        Frames(1);
        ExpectAxes({0, 0}, "a taken arrow");
        // Applied in the next frame together with the next key press, so the two arrows are never
        // held at once and cannot pass by cancelling each other.
        input().Push(InputEvent::KeyUp(k));
    }
    input().Push(InputEvent::KeyDown(Key::A));
    input().Push(InputEvent::KeyDown(Key::UpArrow));
    Frames(1);
    ExpectAxes({-0.70710678f, 0.70710678f}, "A and the up arrow");
    input().Push(InputEvent::KeyUp(Key::A));
    input().Push(InputEvent::KeyUp(Key::UpArrow));
    stick->leftRightArrows = true;
    Down(Start);
    Move(Start + Vec2(0, Range * 0.8f));
    Frames(1);
    stick->gamepadInput = false;
    stick->keyboardInput = false;
    input().Push(InputEvent::KeyDown(Key::A));
    // 5 px is 0.1 of the range, inside the dead zone, so touch contributes nothing. A is held down
    // as well, and the zero below shows that it is no longer read.
    Move(Start + Vec2(0, Range * 0.1f));
    Frames(1);
    ExpectAxes({0, 0}, "sources switched off");
}

TEST_F(JoystickTest, TheBackgroundShowsAtThePressAndTheHandleFollows)
{
    stick->SetEnabled(false);
    GameObject& pad = Make("Pad", &canvasObject->transform());
    Joystick& j = pad.AddComponent<Joystick>();
    RectTransform& bg = Rect("Background", {200, 200}, {}, &pad);
    // The handle is a child of the background, so its anchored position is its offset from the
    // background's centre.
    RectTransform& knob = Rect("Handle", {80, 80}, {}, &bg.gameObject());
    bg.gameObject().AddComponent<Image>();
    knob.gameObject().AddComponent<Image>();
    // Both references are set before the first frame, in which the stick hides its background.
    j.background = &bg;
    j.handle = &knob;
    Frames(1);
    EXPECT_FALSE(bg.gameObject().ActiveSelf()) << "hidden from its start";

    Down(Start);
    Move(Start + Vec2(-Range * 0.5f, 0));
    Frames(1);
    EXPECT_TRUE(j.Visible());
    EXPECT_TRUE(bg.gameObject().ActiveSelf());
    EXPECT_TRUE(NearlyEqual(bg.transform().Position(), Vec3(Start.x, Start.y, 0)));
    // 25 px to the left is 50 canvas units; the next check sees the same shift in world space,
    // where x goes from 100 to 75 px.
    EXPECT_TRUE(NearlyEqual(Vec3(knob.AnchoredPosition().x, knob.AnchoredPosition().y, 0), Vec3(-50, 0, 0)));
    EXPECT_NEAR(knob.transform().Position().x, Start.x - Range * 0.5f, 1e-3f);
    EXPECT_EQ(ui().Raycast(Start), nullptr) << "its own images take no presses";
    Up(Start);
    Frames(1);
    EXPECT_FALSE(bg.gameObject().ActiveSelf());
}

TEST_F(JoystickTest, DisablingItLetsGoAndZeroesTheAxes)
{
    Down(Start);
    Move(Start + Vec2(Range, 0));
    Frames(1);
    ExpectAxes({1, 0});
    // No frame runs before the checks below: disabling has to reset the stick at once.
    stick->SetEnabled(false);
    ExpectAxes({0, 0});
    EXPECT_FALSE(stick->IsHeld());
    stick->SetEnabled(true);
    // The finger is still down, but a move is not a press. Were it picked up again, the stick
    // would be held at full up.
    Move(Start + Vec2(0, Range));
    Frames(1);
    EXPECT_FALSE(stick->IsHeld()) << "that finger was let go";
}
TEST_F(JoystickTest, LoadsFromAScene)
{
    // The scene is served from memory, and any path but these two fails with an error. The
    // background and handle name objects written further down, inside the stick's own children;
    // the handle is found by an id followed by a child's name.
    engine.Assets().SetFileReader(
        [](const std::string& path, std::string& text, std::string& error)
        {
            if (path == "build.json")
                text = R"({"scenes": ["scenes/Pad.json"]})";
            else if (path == "scenes/Pad.json")
                text = R"({"objects": [{"id": "Canvas", "components": [{"type": "Canvas"}], "children": [
                    {"id": "Pad", "components": [{"type": "Joystick", "handleRange": 80, "deadZone": 0.3,
                       "keyboardInput": false, "background": "#Base", "handle": "#Base/Knob"}],
                     "children": [{"id": "Base", "components": [{"type": "RectTransform"}, {"type": "Image"}],
                       "children": [{"name": "Knob", "components": [{"type": "RectTransform"}]}]}]}]}]})";
            else
            {
                error = "no such file";
                return false;
            }
            return true;
        });
    ASSERT_TRUE(engine.LoadSceneNow("Pad")) << log.Entries().back().text;
    stick = nullptr; // gone with the scene it was built in
    Joystick* pad = scene().Find("Pad")->GetComponent<Joystick>();
    ASSERT_TRUE(pad);
    EXPECT_FLOAT_EQ(pad->handleRange, 80);
    EXPECT_FLOAT_EQ(pad->deadZone, 0.3f);
    EXPECT_FALSE(pad->keyboardInput);
    ASSERT_TRUE(pad->background && pad->handle);
    EXPECT_EQ(pad->handle->gameObject().Name(), "Knob");
    // The background is hidden by the first frame, not by the load.
    Frames(1);
    EXPECT_FALSE(pad->background->gameObject().ActiveSelf());
    Down(Start);
    Move(Start + Vec2(40, 0));
    Frames(1);
    // 40 px is 80 canvas units, the whole range.
    EXPECT_FLOAT_EQ(pad->Horizontal(), 1);
    EXPECT_FLOAT_EQ(pad->Vertical(), 0);
}
} // namespace
} // namespace ui_test
