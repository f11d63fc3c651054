// Input while the game is paused: nothing done during the pause fires when play resumes, and a
// gesture held into the pause is called off rather than left hanging or turned into a click.
#include "UIFixture.hpp"

#include "platform/input/InputScript.hpp"

namespace ui_test
{
namespace
{
// A 100 px button centred at (270, 780); the joystick takes presses anywhere else.
constexpr Vec2 OnButton{270, 780};
constexpr Vec2 OnStick{150, 300};

class PauseInputTest : public UITest
{
protected:
    PauseInputTest()
    {
        MakeButton("Start", {200, 200}, {0, 600});
        stick = &Make("Joystick", &canvasObject->transform()).AddComponent<Joystick>();
        stick->handleRange = 100;
        Frames(1);
    }

    // Nothing held, nothing moving, nothing clicked: a frame as if the player had done nothing.
    void ExpectIdle(const char* why)
    {
        EXPECT_EQ(Take(), Trace{}) << why;
        EXPECT_FALSE(stick->IsHeld()) << why;
        EXPECT_EQ(stick->Direction(), Vec2()) << why;
        EXPECT_FALSE(input().KeyHeld(Key::W)) << why;
        EXPECT_FALSE(input().GamepadButtonHeld(GamepadButton::South)) << why;
        EXPECT_EQ(input().GamepadStick(), Vec2()) << why;
        for (const Pointer& p : input().Pointers())
            EXPECT_FALSE(p.held) << why << ": pointer " << p.id;
    }

    Joystick* stick;
};

TEST_F(PauseInputTest, WhatIsDoneDuringThePauseIsDroppedNotReplayedOnResume)
{
    input().SetPaused(true);
    Down(OnButton);
    Up(OnButton);
    Down(OnStick, 1);
    Move(OnStick + Vec2(60, 0), 1);
    input().Push(InputEvent::KeyDown(Key::W));
    input().Push(InputEvent::Stick({1, 0}));
    input().Push(InputEvent::ButtonDown(GamepadButton::South));
    input().Push(InputEvent::Click("Canvas/Start"));
    input().Push(InputEvent::Resize(600, 1000));
    EXPECT_EQ(input().PendingCount(), 1u) << "only the resize waits";
    EXPECT_EQ(input().ScreenWidth(), 600) << "the paused frame is drawn at the new size";
    // However long the pause, nothing piles up.
    for (int i = 0; i < 1000; ++i)
        Move(OnStick + Vec2(float(i % 50), 0), 1);
    EXPECT_EQ(input().PendingCount(), 1u);

    input().SetPaused(false);
    Frames(2);
    ExpectIdle("after the resume");
    EXPECT_EQ(input().ScreenHeight(), 1000);

    // Play goes on as usual afterwards (the button has moved with the taller screen).
    const Vec2 button = engine.GetScene().Find("Start")->GetComponent<RectTransform>()->ScreenRect().Center();
    Tap(button);
    EXPECT_EQ(Take(), Trace{"click Start"});
    Down(OnStick, 1);
    Move(OnStick + Vec2(60, 0), 1);
    Frames(1);
    EXPECT_GT(stick->Direction().x, 0.5f);
}

TEST_F(PauseInputTest, AGestureHeldIntoThePauseIsCalledOffWithoutAClick)
{
    Down(OnButton);
    Down(OnStick, 1);
    Move(OnStick + Vec2(40, 0), 1);
    input().Push(InputEvent::KeyDown(Key::W));
    input().Push(InputEvent::Stick({0, -1}));
    input().Push(InputEvent::ButtonDown(GamepadButton::South));
    Frames(1);
    ASSERT_TRUE(stick->IsHeld());
    ASSERT_TRUE(input().KeyHeld(Key::W));

    input().SetPaused(true);
    // Released during the pause, where it was pressed: this would click on resume.
    Up(OnButton);
    Up(OnStick + Vec2(40, 0), 1);
    input().SetPaused(false);
    Frames(1);
    ExpectIdle("the frame after the resume");
    EXPECT_TRUE(input().KeyReleasedThisFrame(Key::W));

    // Fingers still down through the resume are done with: their moves steer nothing.
    input().SetPaused(true);
    input().SetPaused(false);
    Move(OnStick + Vec2(60, 0), 1);
    Up(OnButton);
    Frames(1);
    ExpectIdle("a finger left down over the pause");
}

TEST_F(PauseInputTest, PressesQueuedWithThePauseKeyAreCalledOffToo)
{
    // Pushed in the same gap as the pause, before any frame applied them.
    Down(OnButton);
    Down(OnStick, 1);
    Move(OnStick + Vec2(40, 0), 1);
    input().Push(InputEvent::KeyDown(Key::W));
    input().SetPaused(true);
    Up(OnButton);
    input().SetPaused(false);
    Frames(1);
    ExpectIdle("resumed");
}

TEST_F(PauseInputTest, ARecordingHoldsTheCancelsAndNothingThePauseDropped)
{
    InputRecorder recorder(engine);
    Down(OnStick, 1);
    Frames(1);
    input().SetPaused(true);
    Down(OnButton);
    input().Push(InputEvent::KeyDown(Key::Space));
    input().SetPaused(false);

    std::vector<InputEventType> types;
    for (const ScriptEvent& e : recorder.Script().events)
        types.push_back(e.input.type);
    EXPECT_EQ(types, (std::vector{InputEventType::PointerDown, InputEventType::PointerCancel}));

    // And it reads back as it was written.
    InputScript back;
    std::string error;
    ASSERT_TRUE(ParseInputScript(FormatInputScript(recorder.Script()), "rec", back, error)) << error;
    ASSERT_EQ(back.events.size(), 2u);
    EXPECT_EQ(back.events[1].input, InputEvent::PointerCancel(OnStick, 1));
}
} // namespace
} // namespace ui_test
