// The animator driver of players and workers, and the speed settings they share.
#include "CharacterFixture.hpp"

namespace characters_test
{
namespace
{
class CharacterAnimationTest : public CharacterTest
{
protected:
    CharacterAnimationTest()
    {
        GameObject& o = Make("Hero");
        animator = &Animate(o, "animators/Character.json");
        animation = &o.AddComponent<CharacterAnimation>();
        Frames(1);
    }

    bool Inflating() const { return animator->GetCurrentStateInfo(0).IsName("Inflating"); }

    Animator* animator = nullptr;
    CharacterAnimation* animation = nullptr;
};

TEST_F(CharacterAnimationTest, PumpingCallsBackExactlyOnceInTheFirstFrameOfInflating)
{
    // Running first shows that Pump(true) also clears the run flag, not just sets its own.
    animation->Run(true);
    Frames(3);
    int calls = 0;
    animation->Pump(true, [&] { ++calls; });
    EXPECT_FALSE(animator->GetBool(HashRun));
    EXPECT_TRUE(animator->GetBool(HashPump));
    EXPECT_EQ(calls, 0);

    bool seen = false;
    // The expected count follows the state seen in the same frame: 0 up to then, 1 from the first
    // Inflating frame on. A callback that comes late, early or twice fails with its frame number.
    for (int frame = 0; frame < 60; ++frame)
    {
        Frames(1);
        seen = seen || Inflating();
        EXPECT_EQ(calls, seen ? 1 : 0) << "frame " << frame;
    }
    EXPECT_TRUE(seen);
}

TEST_F(CharacterAnimationTest, StoppingBeforeInflatingDropsTheCallback)
{
    int calls = 0;
    animation->Pump(true, [&] { ++calls; });
    Frames(2);
    // The wait is still pending here, and the two seconds below give a leftover one time to fire.
    animation->Pump(false);
    EXPECT_FALSE(animator->GetBool(HashPump));
    Seconds(2);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(Inflating());
}

TEST_F(CharacterAnimationTest, OfTwoPumpCallsOnlyTheSecondCallsBack)
{
    int first = 0, second = 0;
    animation->Pump(true, [&] { ++first; });
    Frames(1);
    // This call takes the place of the pending wait, so only its callback is left when Inflating
    // arrives.
    animation->Pump(true, [&] { ++second; });
    Seconds(1);
    EXPECT_TRUE(Inflating());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(CharacterAnimationTest, AlreadyInflatingCallsBackInsideTheCall)
{
    animation->Pump(true);
    ASSERT_GT(FramesUntil([&] { return Inflating(); }), 0);

    // With the state already reached there is nothing to wait for, so the counts are checked with
    // no frame in between.
    int first = 0, second = 0;
    animation->Pump(true, [&] { ++first; });
    EXPECT_EQ(first, 1);
    // The first already ran, so a second call cannot take it back; it runs at once as well.
    animation->Pump(true, [&] { ++second; });
    EXPECT_EQ(second, 1);
    Seconds(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(CharacterAnimationTest, TheHandleStaysStoredAfterAStop)
{
    animation->Pump(true);
    // Copied before the stop, so the comparison shows that stopping ends the routine but leaves
    // the field alone. A stored handle therefore does not mean a wait is running; IsRunning tells.
    const RoutineHandle wait = animation->waitInflatingRoutine;
    ASSERT_TRUE(engine.Routines().IsRunning(wait));
    animation->Pump(false);
    EXPECT_EQ(animation->waitInflatingRoutine, wait);
    EXPECT_FALSE(engine.Routines().IsRunning(wait));
}

TEST_F(CharacterAnimationTest, InflatedIsClampedToZeroOne)
{
    // Pairs of given and expected value: 1.3 becomes 1, -0.2 becomes 0, and values inside the
    // range, both ends included, pass unchanged.
    const std::pair<float, float> cases[] = {{1.3f, 1}, {-0.2f, 0}, {0.4f, 0.4f}, {1, 1}, {0, 0}};
    for (auto [given, set] : cases)
    {
        animation->SetInflated(given);
        EXPECT_FLOAT_EQ(animator->GetFloat(HashInflated), set) << given;
    }
}

TEST(SettingsCharacterTest, SpeedIsTheCurrentSpeedAndResetRestoresTheDesignedOne)
{
    SettingsCharacter s;
    s.speed = 3;
    s.speedTurn = 8;
    s.currentSpeed = 3;
    // SetSpeed writes only the current speed: Speed() gives 3.4 while the designed speed stays 3,
    // the value ResetSpeed goes back to.
    s.SetSpeed(3.4f);
    EXPECT_FLOAT_EQ(s.Speed(), 3.4f);
    EXPECT_FLOAT_EQ(s.speed, 3);
    EXPECT_FLOAT_EQ(s.SpeedTurn(), 8);
    s.ResetSpeed();
    EXPECT_FLOAT_EQ(s.Speed(), 3);
}
} // namespace
} // namespace characters_test
