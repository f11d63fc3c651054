// Level1 as shipped, played without a pointer: the keys and the gamepad press the panels' main
// buttons, choose and buy upgrades, and pause the game; a whole level is started and won that
// way, and the input script recorded from it wins it again on its own.
#include "LevelFixture.hpp"

#include "common/Random.hpp"
#include "economy/PanelUpgrade.hpp"
#include "economy/ParkKeeper.hpp"
#include "economy/UpgradeFocus.hpp"
#include "flow/PanelPause.hpp"
#include "flow/PanelSettings.hpp"
#include "flow/PauseController.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Joystick.hpp"
#include "platform/ui/RectTransform.hpp"
#include "visitors/VisitorController.hpp"
#include "workers/WorkersController.hpp"

#include <set>

using namespace level_test;

namespace
{
InputEvent Down(Key k)
{
    return InputEvent::KeyDown(k);
}
InputEvent Down(GamepadButton b)
{
    return InputEvent::ButtonDown(b);
}
InputEvent Up(Key k)
{
    return InputEvent::KeyUp(k);
}
InputEvent Up(GamepadButton b)
{
    return InputEvent::ButtonUp(b);
}
} // namespace

class Controls : public LevelTest
{
protected:
    // A press and, a frame later, its release.
    template <class K>
    void Tap(K k)
    {
        engine.Input().Push(Down(k));
        Frame();
        engine.Input().Push(Up(k));
        Frame();
    }
    PauseController& Pause() { return *scene().FindObjectOfType<PauseController>(); }
    PanelPause& PausePanel() { return *Pause().panelPause; }
    UpgradeFocus& Focus() { return *scene().FindObjectOfType<UpgradeFocus>(); }
    Vec3 PlayerAt() { return Player().transform().Position(); }

    // SteerTo with the keyboard: the arrow keys of the eight directions nearest the way to go,
    // held and let go as the way turns.
    bool KeySteerTo(Vec3 target, float radius, double seconds)
    {
        std::set<Key> held;
        auto hold = [&](Key k, bool on)
        {
            if (on == (held.count(k) > 0))
                return;
            engine.Input().Push(on ? Down(k) : Up(k));
            on ? (void)held.insert(k) : (void)held.erase(k);
        };
        const bool reached = RunUntil(
            [&]
            {
                Vec3 to = target - PlayerAt();
                to.y = 0;
                const float length = to.Length();
                const bool there = length <= radius;
                const float share = 0.38f * length;
                hold(Key::RightArrow, !there && to.x > share);
                hold(Key::LeftArrow, !there && to.x < -share);
                hold(Key::UpArrow, !there && to.z > share);
                hold(Key::DownArrow, !there && to.z < -share);
                return there;
            },
            seconds);
        for (Key k : std::set<Key>(held))
            hold(k, false);
        return reached;
    }
};

TEST_F(Controls, EnterSpaceOrTheSouthButtonPressTheShownPanelsMainButton)
{
    const std::pair<const char*, InputEvent> presses[] = {
        {"Enter", Down(Key::Enter)}, {"Space", Down(Key::Space)}, {"South", Down(GamepadButton::South)}};
    for (const auto& [name, press] : presses)
    {
        SCOPED_TRACE(name);
        engine.Preferences().SetInt("Level", 0);
        engine.Preferences().SetInt("CountCoin", 1000);
        ASSERT_TRUE(engine.LoadSceneNow("Level1"));
        Frames(5);
        // The start panel's tap.
        engine.Input().Push(press);
        Frame();
        engine.Input().Push(press.type == InputEventType::KeyDown ? Up(press.key) : Up(press.button));
        Frame();
        EXPECT_TRUE(Player().IsActive());
        EXPECT_TRUE(Shown(*UI().PanelGame()));
        // In play no panel's button is up: the press is nobody's.
        const int loads = engine.SceneLoads();
        engine.Input().Push(press);
        Frames(2);
        engine.Input().Push(press.type == InputEventType::KeyDown ? Up(press.key) : Up(press.button));
        Frame();
        EXPECT_EQ(engine.SceneLoads(), loads);
    }
    // Over the start panel the settings' close button comes first: the level does not start.
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frames(5);
    engine.Input().Push(InputEvent::Click("ButtonSettings"));
    Frame();
    ASSERT_TRUE(scene().FindObjectOfType<PanelSettings>()->panel->ActiveSelf());
    Tap(Key::Enter);
    EXPECT_FALSE(scene().FindObjectOfType<PanelSettings>()->panel->ActiveSelf());
    EXPECT_FALSE(Player().IsActive());

    // The win panel's continue, and the lose panel's restart.
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frames(5);
    BuyEveryTrampoline();
    ASSERT_TRUE(RunUntil([&] { return Game().IsWon(); }, 2));
    Tap(GamepadButton::South);
    Frame();
    EXPECT_EQ(engine.ActiveSceneName(), "Level2");
    UI().ShowPanel(UIController::Panels::Lose);
    const int loads = engine.SceneLoads();
    Tap(Key::Space);
    EXPECT_EQ(engine.SceneLoads(), loads + 1);
    EXPECT_EQ(engine.ActiveSceneName(), "Level2");
    EXPECT_EQ(Problems(), "");
}

TEST_F(Controls, APauseStandsTheLevelStillUnderItsPanelAndWritesTheStores)
{
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frames(5);
    // Before the start there is nothing to pause.
    Tap(Key::Escape);
    EXPECT_FALSE(Pause().IsPaused());
    Tap(Key::Enter);
    ASSERT_TRUE(Player().IsActive());
    RunUntil([] { return false; }, 2); // visitors on their way
    Stick(Vec2(0, 1));
    Frames(10);

    struct Case
    {
        const char* how;
        InputEvent pause; // a click, a key or a button
        InputEvent resume;
    } cases[] = {
        {"the HUD's button, then the panel's", InputEvent::Click("ButtonPause"),
         InputEvent::Click("ButtonResume")},
        {"Escape twice", Down(Key::Escape), Down(Key::Escape)},
        {"start, then south", Down(GamepadButton::Start), Down(GamepadButton::South)},
        {"start twice", Down(GamepadButton::Start), Down(GamepadButton::Start)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        engine.Preferences().SetInt("probe", engine.Preferences().GetInt("probe", 0) + 1);
        engine.Input().Push(c.pause);
        Frame();
        ASSERT_TRUE(Pause().IsPaused());
        EXPECT_FALSE(engine.Preferences().Dirty()) << "a pause writes what the player has at once";
        EXPECT_FALSE(engine.Document(ParkKeeper::FileName).Dirty());
        if (c.pause.type != InputEventType::Click)
            engine.Input().Push(c.pause.type == InputEventType::KeyDown ? Up(c.pause.key)
                                                                        : Up(c.pause.button));

        // The stick is still held, the visitors were walking: nothing moves, no time passes, and
        // the panel shows all the same.
        const Vec3 player = PlayerAt();
        std::vector<Vec3> visitors;
        for (VisitorController* v : scene().FindObjectsOfType<VisitorController>())
            visitors.push_back(v->transform().Position());
        ASSERT_FALSE(visitors.empty());
        const double now = Now();
        Frames(40);
        EXPECT_EQ(PlayerAt(), player);
        EXPECT_EQ(Now(), now);
        std::vector<Vec3> visitorsNow;
        for (VisitorController* v : scene().FindObjectsOfType<VisitorController>())
            visitorsNow.push_back(v->transform().Position());
        EXPECT_EQ(visitorsNow, visitors);
        EXPECT_TRUE(Shown(PausePanel()));
        EXPECT_GT(PausePanel().canvasGroup->Alpha(), 0.99f);
        EXPECT_FALSE(UI().PanelGame()->canvasGroup->Alpha() < 0.99f) << "the HUD stays under it";

        engine.Input().Push(c.resume);
        Frame();
        EXPECT_FALSE(Pause().IsPaused());
        if (c.resume.type != InputEventType::Click)
            engine.Input().Push(c.resume.type == InputEventType::KeyDown ? Up(c.resume.key)
                                                                         : Up(c.resume.button));
        Frames(10);
        EXPECT_GT(Now(), now);
        EXPECT_GT(Distance(PlayerAt(), player), 0.05f) << "the held stick walks the player on";
        EXPECT_FALSE(Shown(PausePanel()));
    }
    Stick(Vec2());
    // Its settings open over it; the keys close them first, then resume.
    GameObject& settings = *scene().FindObjectOfType<PanelSettings>()->panel;
    Tap(Key::Escape);
    ASSERT_TRUE(Pause().IsPaused());
    engine.Input().Push(InputEvent::Click("ButtonPauseSettings"));
    Frame();
    EXPECT_TRUE(settings.ActiveSelf());
    engine.Input().Push(InputEvent::Click("ButtonSound"));
    Frame();
    EXPECT_EQ(engine.Preferences().GetInt(PanelSettings::PrefsSound, 1), 0);
    Tap(Key::Enter);
    EXPECT_FALSE(settings.ActiveSelf());
    EXPECT_TRUE(Pause().IsPaused());
    Tap(Key::Enter);
    EXPECT_FALSE(Pause().IsPaused());
    // Open when the game resumes by Escape, they close with the pause.
    Tap(GamepadButton::Start);
    engine.Input().Push(InputEvent::Click("ButtonPauseSettings"));
    Frame();
    Tap(Key::Escape);
    EXPECT_FALSE(Pause().IsPaused());
    EXPECT_FALSE(settings.ActiveSelf());

    // The row lays out its buttons side by side round the middle, `spacing` apart (canvas units:
    // the hidden panel is drawn shrunk).
    const RectTransform &resume = *PausePanel().buttonRow[0], &open = *PausePanel().buttonRow[1];
    const float resumeLeft = resume.AnchoredPosition().x - resume.Size().x / 2;
    const float resumeRight = resume.AnchoredPosition().x + resume.Size().x / 2;
    const float openLeft = open.AnchoredPosition().x - open.Size().x / 2;
    const float openRight = open.AnchoredPosition().x + open.Size().x / 2;
    EXPECT_NEAR(openLeft - resumeRight, PausePanel().spacing, 1e-3f);
    EXPECT_NEAR(resumeLeft + openRight, 0, 1e-3f);
    // A scene loaded from a pause does not start paused.
    Tap(Key::Escape);
    ASSERT_TRUE(Pause().IsPaused());
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    EXPECT_EQ(engine.TimeScale(), 1);
    EXPECT_EQ(Problems(), "");
}

TEST_F(Controls, TheArrowsOrTheDPadChooseAnUpgradeAndTheConfirmKeysBuyIt)
{
    engine.Preferences().SetInt("CountCoin", 1000);
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    Frames(5);
    OpenUpgradePanel();
    ASSERT_FALSE(HasFatalFailure());
    PanelUpgrade& panel = *Upgrade().panelUpgrade;
    UpgradeFocus& focus = Focus();
    RectTransform& frame = *focus.focusFrame;
    auto framed = [&](int card)
    {
        const Rect f = frame.ScreenRect(), c = focus.cards[size_t(card)]->ScreenRect();
        return frame.gameObject().ActiveInHierarchy() && f.x < c.x && f.y < c.y &&
               f.x + f.width > c.x + c.width && f.y + f.height > c.y + c.height;
    };
    EXPECT_EQ(focus.Focus(), 0);
    EXPECT_TRUE(framed(0));
    EXPECT_FALSE(focus.joystick->leftRightArrows) << "the panel has the left and right arrows";

    // Along the row and not past its ends; the player stays on the pad.
    const Vec3 player = PlayerAt();
    struct Step
    {
        InputEvent press;
        int focus;
    } steps[] = {{Down(Key::LeftArrow), 0},
                 {Down(Key::RightArrow), 1},
                 {Down(GamepadButton::DPadRight), 2},
                 {Down(Key::RightArrow), 2},
                 {Down(GamepadButton::DPadLeft), 1}};
    for (const Step& s : steps)
    {
        engine.Input().Push(s.press);
        Frames(20); // a key held down moves the focus once
        engine.Input().Push(s.press.type == InputEventType::KeyDown ? Up(s.press.key) : Up(s.press.button));
        Frame();
        EXPECT_EQ(focus.Focus(), s.focus);
        EXPECT_TRUE(framed(s.focus));
    }
    EXPECT_LT(Distance(PlayerAt(), player), 0.01f);

    // The focused card buys, as a tap on its button would: the worker, then capacity.
    Tap(GamepadButton::South);
    EXPECT_EQ(panel.Workers().index, 1);
    EXPECT_EQ(scene().FindObjectOfType<WorkersController>()->workers.size(), 1u);
    Tap(Key::RightArrow);
    Tap(Key::Enter);
    EXPECT_EQ(panel.TrampolineCapacity().index, 1);
    EXPECT_EQ(panel.WorkerSpeed().index, 0);

    // Paused, the panel does not hear the keys; the key that resumes buys nothing.
    Tap(Key::Escape);
    ASSERT_TRUE(Pause().IsPaused());
    Tap(Key::LeftArrow);
    EXPECT_EQ(focus.Focus(), 2);
    Tap(Key::Space);
    EXPECT_FALSE(Pause().IsPaused());
    EXPECT_EQ(panel.TrampolineCapacity().index, 1);

    // Off the pad (the down arrow still walks), the arrows steer again and the frame goes.
    engine.Input().Push(Down(Key::DownArrow));
    ASSERT_TRUE(RunUntil([&] { return !Upgrade().IsActivate(); }, 5));
    engine.Input().Push(Up(Key::DownArrow));
    Frames(2);
    EXPECT_TRUE(focus.joystick->leftRightArrows);
    EXPECT_FALSE(frame.gameObject().ActiveSelf());
    EXPECT_EQ(Problems(), "");
}

// From a fresh store (with coins enough for every trampoline): Enter starts the level, the arrow
// keys walk to the first zone, the gamepad's stick to the others, the south button continues
// after the win. The run's recording holds key and gamepad events only, and replayed on a fresh
// engine it wins the level by itself.
TEST_F(Controls, Level1IsStartedAndWonWithTheKeysAndTheGamepadAlone)
{
    Random::Global().Seed(5);
    engine.Preferences().SetInt("CountCoin", 1000);
    InputRecorder recorder(engine);
    recorder.SetSeed(5);
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    auto frame = [&]
    {
        Frame();
        recorder.AfterFrame();
    };
    auto frames = [&](int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    };
    frames(30);
    engine.Input().Push(Down(Key::Enter));
    frame();
    engine.Input().Push(Up(Key::Enter));
    frame();
    ASSERT_TRUE(Player().IsActive());
    const int zones = static_cast<int>(scene().FindObjectsOfType<TrampolineBuy>().size());
    for (int i = 1; i <= zones; ++i)
    {
        // The fixture's loops run plain frames; every frame of this run must be recorded.
        const size_t before = engine.Time().frameCount;
        if (i == 1)
            ASSERT_TRUE(KeySteerTo(ZoneSpot(i), 0.3f, 20)) << "zone " << i;
        else
            ASSERT_TRUE(SteerTo(ZoneSpot(i), 0.3f, 20)) << "zone " << i;
        ASSERT_TRUE(RunUntil([&] { return Zone(i).price == 0; }, Zone(i).duration + 2)) << "zone " << i;
        for (size_t f = before; f < engine.Time().frameCount; ++f)
            recorder.AfterFrame();
    }
    for (int i = 0; i < 120 && !Game().IsWon(); ++i)
        frame();
    ASSERT_TRUE(Game().IsWon());
    frames(60);
    engine.Input().Push(Down(GamepadButton::South));
    frame();
    engine.Input().Push(Up(GamepadButton::South));
    frames(2);
    EXPECT_EQ(engine.ActiveSceneName(), "Level2");

    InputScript script = recorder.Script();
    std::set<InputEventType> kinds;
    for (const ScriptEvent& e : script.events)
        kinds.insert(e.input.type);
    EXPECT_EQ(kinds, (std::set<InputEventType>{
                         InputEventType::KeyDown, InputEventType::KeyUp, InputEventType::GamepadStick,
                         InputEventType::GamepadButtonDown, InputEventType::GamepadButtonUp}));

    // The replay, from the same seed and a fresh store with the same coins.
    Random::Global().Seed(5);
    Engine replay(RealAssets());
    RegisterGameTypes(replay);
    replay.Preferences().SetInt("CountCoin", 1000);
    InputScriptPlayer player(std::move(script));
    player.Start(replay);
    ASSERT_TRUE(replay.LoadSceneNow("Level1"));
    while (player.FramesLeft() > 0)
        replay.Frame(player.BeforeFrame(replay, Dt));
    EXPECT_EQ(replay.ActiveSceneName(), "Level2");
    EXPECT_EQ(replay.Preferences().GetInt("Level", 0), 1);
    EXPECT_EQ(Problems(), "");
}
