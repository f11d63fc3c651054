// Keys, pointers and the gamepad: when an event is seen, and for how long.
#include "../EngineFixture.hpp"

#include "platform/assets/AssetDatabase.hpp"
#include "platform/input/InputSystem.hpp"

using namespace platform;
using testing_support::Trace;

namespace
{
// Notes, from each hook, what the input says about the space bar.
struct SpaceWatcher : Component
{
    // Note dereferences this without a check, so it must be set before the first frame runs any
    // hook.
    std::vector<std::string>* trace = nullptr;
    void Note(const char* hook)
    {
        const InputSystem& in = GetEngine().Input();
        std::string s = hook;
        // Words are added in a fixed order, held, pressed, released, and the expected traces have
        // to spell them in that order.
        if (in.KeyHeld(Key::Space))
            s += " held";
        if (in.KeyPressedThisFrame(Key::Space))
            s += " pressed";
        if (in.KeyReleasedThisFrame(Key::Space))
            s += " released";
        trace->push_back(s);
    }
    void onPhysicsStep() override { Note("physics"); }
    void onFrame() override { Note("frame"); }
    void onLateFrame() override { Note("late"); }
};

class InputTest : public testing_support::EngineTest
{
protected:
    InputSystem& input() { return engine.Input(); }
};

// Pins down where the input pass falls in a frame: after the physics steps and before onFrame.
// Physics therefore sees the state of the frame before, and a press or release shows up only in
// onFrame and onLateFrame.
TEST_F(InputTest, PressedAndReleasedHoldForExactlyTheFrameAfterTheEvent)
{
    Make("Watcher").AddComponent<SpaceWatcher>().trace = &trace;
    // The first frame's notes are taken and thrown away, so the traces below start with the key
    // press.
    Frames(1);
    Take();

    input().Push(InputEvent::KeyDown(Key::Space));
    EXPECT_FALSE(input().KeyHeld(Key::Space)) << "nothing changes until the next input pass";
    Frames(1);
    // Physics ran before the event was taken in, so its note has no words. A frame later it says
    // held but not pressed, since the press lasted one frame.
    EXPECT_EQ(Take(), (Trace{"physics", "frame held pressed", "late held pressed"}));
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"physics held", "frame held", "late held"}));

    input().Push(InputEvent::KeyUp(Key::Space));
    Frames(2);
    // Two frames in one trace: physics still says held in the frame of the release, and the second
    // frame is back to nothing.
    EXPECT_EQ(Take(), (Trace{"physics held", "frame released", "late released", "physics", "frame", "late"}));

    // Down and up in one gap: a tap, seen pressed and released, never held.
    input().Push(InputEvent::KeyDown(Key::Space));
    // Both events go into the same input pass. The key's final state is up, yet both one-frame
    // flags are set, so a tap shorter than a frame isn't lost.
    input().Push(InputEvent::KeyUp(Key::Space));
    Frames(2);
    EXPECT_EQ(Take(), (Trace{"physics", "frame pressed released", "late pressed released", "physics", "frame",
                             "late"}));
}

TEST_F(InputTest, AKeyAlreadyDownIsNotPressedAgainAndKeysAreIndependent)
{
    input().Push(InputEvent::KeyDown(Key::W));
    Frames(1);
    // Only a change from up to down counts as a press, so a repeated down leaves the key held
    // without a second press.
    input().Push(InputEvent::KeyDown(Key::W)); // auto-repeat a backend let through
    input().Push(InputEvent::KeyDown(Key::F12));
    Frames(1);
    EXPECT_TRUE(input().KeyHeld(Key::W));
    EXPECT_FALSE(input().KeyPressedThisFrame(Key::W));
    EXPECT_TRUE(input().KeyPressedThisFrame(Key::F12));
    EXPECT_FALSE(input().KeyHeld(Key::A));
    input().Push(InputEvent::KeyUp(Key::A)); // never down
    Frames(1);
    // The same holds for releases: an up for a key that wasn't down changes nothing and reports
    // nothing.
    EXPECT_FALSE(input().KeyReleasedThisFrame(Key::A));
}

TEST_F(InputTest, GamepadButtonsAndStick)
{
    input().Push(InputEvent::ButtonDown(GamepadButton::South));
    // The y of -3 lies outside the stick's range of -1 to 1 and is cut to -1, while x stays at
    // 0.5.
    input().Push(InputEvent::Stick({0.5f, -3}));
    Frames(1);
    EXPECT_TRUE(input().GamepadButtonHeld(GamepadButton::South));
    EXPECT_TRUE(input().GamepadButtonPressedThisFrame(GamepadButton::South));
    EXPECT_EQ(input().GamepadStick(), Vec2(0.5f, -1)) << "each axis clamped";
    input().Push(InputEvent::ButtonUp(GamepadButton::South));
    Frames(1);
    EXPECT_FALSE(input().GamepadButtonHeld(GamepadButton::South));
    EXPECT_TRUE(input().GamepadButtonReleasedThisFrame(GamepadButton::South));
    EXPECT_EQ(input().GamepadStick(), Vec2(0.5f, -1)) << "the stick stays where it was put";
}

TEST_F(InputTest, PointersFromPressToTheFrameAfterTheirRelease)
{
    // A move without a press updates the position but adds no entry to the list of pointers, which
    // starts with a press.
    input().Push(InputEvent::PointerMove({10, 20})); // the mouse hovering
    Frames(1);
    EXPECT_EQ(input().PointerPosition(), Vec2(10, 20));
    EXPECT_FALSE(input().PointerHeld());
    EXPECT_TRUE(input().Pointers().empty());

    input().Push(InputEvent::PointerDown({100, 100}));
    // Id 7 is a second pointer beside the default 0. Ids needn't be consecutive.
    input().Push(InputEvent::PointerDown({300, 50}, 7));
    Frames(1);
    ASSERT_EQ(input().Pointers().size(), 2u);
    EXPECT_TRUE(input().PointerPressedThisFrame(0));
    EXPECT_TRUE(input().PointerPressedThisFrame(7));
    EXPECT_EQ(input().PointerPosition(), Vec2(100, 100));

    input().Push(InputEvent::PointerMove({110, 90}));
    // Both moves fall into one frame and their deltas add up: (10, -10) and (20, -10) give the
    // (30, -20) expected below. The press position stays at (100, 100).
    input().Push(InputEvent::PointerMove({130, 80}));
    // The release brings its own position, so the pointer ends at (300, 60) without a move event.
    // It can still be looked up during this frame, so code can see where it was let go.
    input().Push(InputEvent::PointerUp({300, 60}, 7));
    Frames(1);
    const Pointer* mouse = input().GetPointer(0);
    ASSERT_TRUE(mouse);
    EXPECT_FALSE(input().PointerPressedThisFrame(0));
    EXPECT_EQ(mouse->delta, Vec2(30, -20));
    EXPECT_EQ(mouse->pressPosition, Vec2(100, 100));
    EXPECT_TRUE(input().PointerReleasedThisFrame(7));
    EXPECT_FALSE(input().PointerHeld(7));
    EXPECT_EQ(input().GetPointer(7)->position, Vec2(300, 60));

    Frames(1);
    EXPECT_EQ(input().GetPointer(7), nullptr) << "gone the frame after its release";
    // Pointer 0 is still down, so it stays in the list, but without a move in this frame its delta
    // goes back to zero.
    EXPECT_EQ(input().GetPointer(0)->delta, Vec2());
    EXPECT_EQ(input().FrameEvents().size(), 0u);
}

TEST_F(InputTest, ScreenSizeDefaultsToPortraitAndFollowsResizes)
{
    EXPECT_EQ(input().ScreenSize(), Vec2(540, 960));
    input().Push(InputEvent::Resize(1280, 720));
    // A pushed resize waits for the next input pass like any other event, so code between frames
    // still sees the old size.
    EXPECT_EQ(input().ScreenWidth(), 540);
    Frames(1);
    EXPECT_EQ(input().ScreenSize(), Vec2(1280, 720));
    // Unlike a pushed resize this takes effect at once. Each side is raised to at least 1, so 0
    // and -4 both become 1.
    input().SetScreenSize(0, -4);
    EXPECT_EQ(input().ScreenSize(), Vec2(1, 1));
}

TEST_F(InputTest, PushedEventsReachObserversAtOnce)
{
    std::vector<InputEvent> seen;
    // The observer writes to a local vector while the engine belongs to the fixture and outlives
    // the test body, hence the unsubscribe at the end.
    EventToken token = input().SubscribePushed([&](const InputEvent& e) { seen.push_back(e); });
    input().Push(InputEvent::KeyDown(Key::Enter));
    input().Push(InputEvent::Click("Canvas/Button"));
    EXPECT_EQ(seen,
              (std::vector<InputEvent>{InputEvent::KeyDown(Key::Enter), InputEvent::Click("Canvas/Button")}));
    // Observers are told during Push, but the events stay queued: both are still waiting for the
    // next input pass.
    EXPECT_EQ(input().PendingCount(), 2u);
    EXPECT_TRUE(input().UnsubscribePushed(token));
}

TEST_F(InputTest, KeyAndButtonNamesMatchTheDataFileEnums)
{
    const Registry& types = engine.Assets().Types();
    const TypeInfo* keys = types.Find<Key>();
    ASSERT_TRUE(keys);
    // Equal sizes mean that a key added to the enum but not to the registered names fails here;
    // the loop alone would never visit it.
    ASSERT_EQ(keys->enumValues.size(), size_t(Key::Count));
    for (const auto& [name, value] : keys->enumValues)
    {
        EXPECT_EQ(KeyName(Key(value)), name);
        EXPECT_EQ(KeyFromName(name), value == 0 ? Key::None : Key(value));
    }
    const TypeInfo* buttons = types.Find<GamepadButton>();
    ASSERT_TRUE(buttons);
    ASSERT_EQ(buttons->enumValues.size(), size_t(GamepadButton::Count));
    for (const auto& [name, value] : buttons->enumValues)
    {
        GamepadButton b;
        // Success is returned apart from the button, whereas KeyFromName answers an unknown name
        // with Key::None.
        EXPECT_TRUE(GamepadButtonFromName(name, b));
        EXPECT_EQ(b, GamepadButton(value));
        EXPECT_EQ(GamepadButtonName(b), name);
    }
    EXPECT_EQ(KeyFromName("Spacebar"), Key::None);
}
} // namespace
