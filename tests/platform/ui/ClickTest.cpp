// Clicks: what reaches a button and what keeps a click from it.
#include "UIFixture.hpp"

#include "platform/assets/AssetDatabase.hpp"

namespace ui_test
{
namespace
{
using testing_support::Trace;

// The point where the Play button stands. One canvas unit is half a pixel here: an offset of 400
// puts another button 200 px away. Play, at 400 by 200 units, therefore covers 200 by 100 px
// around this point.
constexpr Vec2 Centre{270, 480};

// A canvas with one button, Play, whose clicks end up in a trace that Take returns and empties.
// The helpers change what lies over the button or what governs it.
class Clicks : public UITest
{
public:
    // The table of cases below builds its scenes through these.
    using UITest::canvas;
    using UITest::canvasObject;
    using UITest::Make;
    using UITest::Stretch;

    // Made first, so whatever a test adds to the canvas later is drawn over it.
    Clicks() : play(&MakeButton("Play", {400, 200})) {}

    // A full-screen image over (or under, made first) everything so far.
    GameObject& Cover(const std::string& name, GameObject* parent = nullptr)
    {
        RectTransform& rt = Stretch(name, parent);
        rt.gameObject().AddComponent<Image>();
        return rt.gameObject();
    }
    // Puts the button under a new panel holding a canvas group.
    CanvasGroup& GroupAbovePlay()
    {
        RectTransform& panel = Stretch("Panel");
        // Passing false keeps the local layout, and as the panel fills the canvas the button stays
        // under Centre.
        play->transform().SetParent(&panel.transform(), false);
        return panel.gameObject().AddComponent<CanvasGroup>();
    }

    // The button under test; the scene's object owns it.
    Button* play;
};

// One scene and whether a tap at Centre clicks. The setup is a plain function pointer, so its
// lambdas cannot capture and get the fixture as an argument instead.
struct Case
{
    const char* name;
    void (*setup)(Clicks&);
    bool clicks;
};

// Found by GoogleTest through its name, so that a failure prints the case's name and not its
// bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class ClickCases : public Clicks, public ::testing::WithParamInterface<Case>
{
};

TEST_P(ClickCases, TapOnThePlayButton)
{
    GetParam().setup(*this);
    Tap(Centre);
    // A tap that is kept from the button must leave the trace empty, not merely without this
    // entry.
    EXPECT_EQ(Take(), GetParam().clicks ? Trace{"click Play"} : Trace{});
}

// Each entry changes one thing about the plain scene, which clicks. Pairs that differ in one
// setting show that this setting decides.
const Case kCases[] = {
    {"Plain", [](Clicks&) {}, true},
    {"ButtonSwitchedOff", [](Clicks& t) { t.play->SetInteractable(false); }, false},
    {"GroupAboveNotInteractable", [](Clicks& t) { t.GroupAbovePlay().SetInteractable(false); }, false},
    {"NestedGroupsEachMustAgree",
     [](Clicks& t)
     {
         // The outer group allows the click and the inner one refuses it; a single refusal is
         // enough.
         t.GroupAbovePlay();
         t.play->gameObject().AddComponent<CanvasGroup>().SetInteractable(false);
     },
     false},
    {"DisabledGroupCountsForNothing",
     [](Clicks& t)
     {
         // Switched off, the group loses its say, and its refusal no longer counts.
         CanvasGroup& g = t.GroupAbovePlay();
         g.SetInteractable(false);
         g.SetEnabled(false);
     },
     true},
    {"BlockingPanelAbove", [](Clicks& t) { t.Cover("Blocker"); }, false},
    {"PanelAboveLetsPointersThrough",
     [](Clicks& t) { t.Cover("Blocker").AddComponent<CanvasGroup>().SetBlocksRaycasts(false); }, true},
    {"ImageAboveNotARaycastTarget",
     [](Clicks& t) { t.Cover("Blocker").GetComponent<Image>()->raycastTarget = false; }, true},
    {"BlockerUnderneath",
     [](Clicks& t)
     {
         // Made after the button and so drawn over it at first; the two lines below turn that
         // order round.
         t.Cover("Back");
         // Last among its siblings again, so drawn over the cover.
         t.play->transform().SetParent(nullptr, false);
         t.play->transform().SetParent(&t.canvasObject->transform(), false);
     },
     true},
    {"TextLabelOnTheButtonPassesThePressToIt",
     [](Clicks& t)
     {
         // The label is hit first, being on top and a raycast target, and the press goes up to the
         // button that contains it.
         RectTransform& label = t.Stretch("Label", &t.play->gameObject());
         label.gameObject().AddComponent<Text>().raycastTarget = true;
     },
     true},
    {"OverlayCanvasOnTop",
     [](Clicks& t)
     {
         // A higher sorting order puts this whole canvas in front, so its image blocks the button
         // although the two share no parent.
         GameObject& overlay = t.Make("Overlay");
         overlay.AddComponent<Canvas>().sortingOrder = 1;
         t.Cover("Veil", &overlay);
     },
     false},
    {"OverlayCanvasBelow",
     [](Clicks& t)
     {
         // The same veil behind the button's canvas, where it blocks nothing.
         GameObject& overlay = t.Make("Overlay");
         overlay.AddComponent<Canvas>().sortingOrder = -1;
         t.Cover("Veil", &overlay);
     },
     true},
    {"ButtonHidden", [](Clicks& t) { t.play->gameObject().SetActive(false); }, false},
    {"CanvasDisabled", [](Clicks& t) { t.canvas->SetEnabled(false); }, false},
};

// The case names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(UI, ClickCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info)
                         { return std::string(info.param.name); });

TEST_F(Clicks, AClickNeedsPressAndReleaseOnTheSameButtonWithinTheSlop)
{
    MakeButton("Other", {200, 200}, {0, 400}); // a 100 px square centred at (270, 680)
    const Vec2 other(270, 680);

    Down(Centre);
    Frames(1);
    // 40 px to the side is still on the button, which reaches 100 px from its middle. It is the
    // distance that cancels the click, not leaving the button.
    Move(Centre + Vec2(40, 0));
    Frames(1);
    Up(Centre);
    Frames(1);
    EXPECT_EQ(Take(), Trace{}) << "strayed beyond the slop, even though it came back";

    // Press, move and release arrive within one frame and still count in order. The finger moves
    // about 11 px.
    Down(Centre);
    Move(Centre + Vec2(10, 5));
    Up(Centre + Vec2(10, 5));
    Frames(1);
    EXPECT_EQ(Take(), Trace{"click Play"}) << "a wobble inside the slop still clicks";

    // Neither button clicks: the press belongs to one and the release to the other.
    Down(Centre);
    Up(other);
    Frames(1);
    EXPECT_EQ(Take(), Trace{}) << "released on the other button";

    // Two fingers, two buttons.
    Down(Centre, 1);
    // Each finger keeps its own press, and the clicks come in the order of release, not of
    // pressing.
    Down(other, 2);
    Frames(1);
    Up(other, 2);
    Up(Centre, 1);
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"click Other", "click Play"}));
}

TEST_F(Clicks, ALosingInteractableBetweenPressAndReleaseCancelsTheClick)
{
    Down(Centre);
    Frames(1);
    play->SetInteractable(false);
    Up(Centre);
    Frames(1);
    // Restored so that only the popup can stop the second press.
    play->SetInteractable(true);
    Down(Centre);
    Frames(1);
    Cover("Popup"); // a panel appears over the button while it is held
    Up(Centre);
    Frames(1);
    // One check covers both presses, since the trace has not been emptied in between.
    EXPECT_EQ(Take(), Trace{});
}

// Marks in the trace when the physics and frame hooks run, so that clicks can be placed between
// them.
struct FrameNotes : Component
{
    // Has to be set before the first frame, because the hooks use it without a check.
    std::vector<std::string>* trace = nullptr;
    void onPhysicsStep() override { trace->push_back("physics"); }
    void onFrame() override { trace->push_back("frame"); }
};

TEST_F(Clicks, ClicksRunInTheUIPassAfterPhysicsAndBeforeFrameHooks)
{
    Make("Notes").AddComponent<FrameNotes>().trace = &trace;
    Frames(1);
    // Throws away the notes of the first frame, leaving only those of the tap's own frame.
    Take();
    Tap(Centre);
    EXPECT_EQ(Take(), (Trace{"physics", "click Play", "frame"}));
}

TEST_F(Clicks, ClickByCodeOrByPathGoesThroughTheInteractableChecksOnly)
{
    Cover("Blocker");
    // Runs the click at once, with no frame in between, which the trace below confirms.
    EXPECT_TRUE(ui().Click(*play)) << "no pointer: nothing above is asked";
    GroupAbovePlay().SetInteractable(false);
    EXPECT_FALSE(ui().Click(*play));
    EXPECT_EQ(Take(), Trace{"click Play"});

    // Made outside the panel, so the group that refuses Play does not affect it.
    MakeButton("Retry", {100, 100});
    // The four cases are a path from the canvas, a bare name, a button that refuses and an object
    // that is not there. The first two both reach Retry.
    input().Push(InputEvent::Click("Canvas/Retry"));
    input().Push(InputEvent::Click("Retry"));
    input().Push(InputEvent::Click("Panel/Play"));
    input().Push(InputEvent::Click("Canvas/Nothing"));
    EXPECT_EQ(Take(), Trace{}) << "delivered in the next UI pass";
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"click Retry", "click Retry"}));
    EXPECT_TRUE(log.Contains("Click on \"Panel/Play\" refused: the button is not interactable"));
    EXPECT_TRUE(log.Contains("Click on \"Canvas/Nothing\": no active object with a Button there"));
}

TEST_F(Clicks, RaycastFindsTheTopmostTargetAndTheButtonUnderIt)
{
    RectTransform& label = Stretch("Label", &play->gameObject());
    label.gameObject().AddComponent<Text>().raycastTarget = true;
    // Raycast returns the object that was hit, here the label, while ButtonAt goes on to the
    // button that holds it.
    EXPECT_EQ(ui().Raycast(Centre), &label.gameObject());
    EXPECT_EQ(ui().ButtonAt(Centre), play);
    // A point outside the button hits nothing; the canvas itself is no target.
    EXPECT_EQ(ui().Raycast({10, 10}), nullptr);
    EXPECT_EQ(ui().ButtonAt({10, 10}), nullptr);
}

TEST_F(Clicks, DesignerListsFromDataRunBeforeCodeListeners)
{
    // Serves the build list and the scene from strings, so the test needs no files. Other paths
    // fail with an error text.
    engine.Assets().SetFileReader(
        [](const std::string& path, std::string& text, std::string& error)
        {
            if (path == "build.json")
                text = R"({"scenes": ["scenes/Menu.json"]})";
            else if (path == "scenes/Menu.json")
                text = R"({"objects": [{"id": "Menu", "components": [{"type": "Canvas"}], "children": [
                    {"id": "Start", "components": [
                      {"type": "RectTransform", "sizeDelta": [600, 300]},
                      {"type": "Image", "color": "#ff8800"},
                      {"type": "Button", "onClick": [{"target": "#Title", "op": "SetActive", "arg": false},
                                                     {"component": "Log", "op": "Info", "arg": "start"}]}]},
                    {"id": "Title", "components": [{"type": "RectTransform"},
                      {"type": "Text", "text": "Level 1"}]}]}]})";
            else
            {
                error = "no such file";
                return false;
            }
            return true;
        });
    // An assertion that stops the test, since the lines below use objects from the loaded scene.
    ASSERT_TRUE(engine.LoadSceneNow("Menu")) << log.Entries().back().text;
    Button* start = scene().Find("Start")->GetComponent<Button>();
    ASSERT_TRUE(start);
    // The list in the data writes "start" to the log, so finding it there shows that the list ran
    // before this listener.
    start->OnClick().AddListener([this] { Note(log.Contains("start") ? "code after data" : "code first"); });
    Tap(Centre);
    // The list's first entry made the title inactive, and Find no longer returns it.
    EXPECT_FALSE(scene().Find("Title"));
    EXPECT_EQ(Take(), Trace{"code after data"});
}
} // namespace
} // namespace ui_test

namespace ui_test
{
namespace
{
TEST_F(Clicks, AHeldButtonIsDrawnPushedInUntilReleasedOrStrayedFrom)
{
    // A label on the button: the whole button, label included, is pushed in.
    RectTransform& label = Rect("Caption", {100, 40}, {}, &play->gameObject());
    label.gameObject().AddComponent<Text>();
    // A known colour with a green of 0.8, which leaves enough room to see it darken: held, it has
    // to fall below 0.72.
    play->GetComponent<Image>()->color = Color(0.2f, 0.8f, 0.4f, 1);
    // Builds a new draw list on each call and returns a copy of the item, so earlier results stay
    // as they were for comparison.
    auto drawn = [&](const std::string& name)
    {
        std::vector<UIDrawItem> items;
        ui().BuildDrawList(items);
        for (const UIDrawItem& item : items)
            if (item.graphic->gameObject().Name() == name)
                return item;
        // Marks the test as failed but lets it go on with an empty item.
        ADD_FAILURE() << name << " is not drawn";
        return UIDrawItem{};
    };
    // Corners 0 and 2 lie diagonally opposite, so their difference in x is the width and their
    // midpoint is the centre.
    auto width = [](const UIDrawItem& item) { return item.corners[2].x - item.corners[0].x; };
    const UIDrawItem rest = drawn("Play");
    const UIDrawItem restLabel = drawn("Caption");

    Down(Centre);
    Frames(1);
    EXPECT_TRUE(play->IsPressed());
    const UIDrawItem held = drawn("Play");
    EXPECT_LT(held.color.g, rest.color.g * 0.9f) << "darker while held";
    // Only the colour darkens; the button must not turn more transparent.
    EXPECT_FLOAT_EQ(held.color.a, rest.color.a);
    EXPECT_LT(width(held), width(rest) * 0.97f) << "and a little smaller";
    EXPECT_TRUE(
        NearlyEqual((held.corners[0] + held.corners[2]) * 0.5f, (rest.corners[0] + rest.corners[2]) * 0.5f))
        << "about its own middle";
    EXPECT_LT(width(drawn("Caption")), width(restLabel));

    Up(Centre);
    Frames(1);
    EXPECT_EQ(Take(), Trace{"click Play"});
    EXPECT_FALSE(play->IsPressed());
    EXPECT_FLOAT_EQ(drawn("Play").color.g, rest.color.g);

    // Strayed beyond the slop the press will not click, and the button says so at once.
    Down(Centre);
    Frames(1);
    // Still over the button, 60 px from its middle, and the finger is still down: going beyond the
    // slop alone ends the pressed look.
    Move(Centre + Vec2(60, 0));
    Frames(1);
    EXPECT_FALSE(play->IsPressed());
    Up(Centre);
    Frames(1);
    EXPECT_EQ(Take(), Trace{});

    // Two fingers on it: it stays pushed in until the last lets go.
    Down(Centre, 1);
    // A second finger, close enough to the first to land on the same button.
    Down(Centre + Vec2(5, 5), 2);
    Frames(1);
    Up(Centre, 1);
    Frames(1);
    // The button counts the fingers that hold it, so the first release must not end the pressed
    // look.
    EXPECT_TRUE(play->IsPressed());
    Up(Centre + Vec2(5, 5), 2);
    Frames(1);
    EXPECT_FALSE(play->IsPressed());
}
} // namespace
} // namespace ui_test
