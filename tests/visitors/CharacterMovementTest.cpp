// The navigation-agent movement of visitors and workers: destinations only while the agent is
// on, arrival never while it is off, and the speed from the shared settings times the modifier.
#include "VisitorFixture.hpp"

namespace visitors_test
{
namespace
{
// Drives a CharacterMovement through real engine frames and judges it by its NavMeshAgent:
// destination, speed and arrival. Walker builds the object and the tests run a frame afterwards,
// because the start hook sets the agent's speed. The settings object is shared by the fixture and
// its walkers, so a test can change the speed without telling the walker.
class CharacterMovementTest : public VisitorTest
{
protected:
    CharacterMovementTest() { settings->speed = settings->currentSpeed = 4; }

    CharacterMovement& Walker(Vec3 at = {0, 0, 0})
    {
        GameObject& o = Make("Walker");
        // Kept inactive while it is put together, so activation finds the position, agent and
        // settings in place.
        o.SetActive(false);
        o.transform().SetPosition(at);
        o.AddComponent<NavMeshAgent>().stoppingDistance = 0.1f;
        CharacterMovement& m = o.AddComponent<CharacterMovement>();
        m.SetSettingsCharacter(settings);
        o.SetActive(true);
        return m;
    }
    static NavMeshAgent& Agent(CharacterMovement& m) { return *m.navMeshAgent; }

    std::shared_ptr<SettingsCharacter> settings = std::make_shared<SettingsCharacter>();
};

TEST_F(CharacterMovementTest, ADestinationGivenWhileTheAgentIsOffIsForgotten)
{
    CharacterMovement& m = Walker();
    Frames(1);
    m.ActivateMovement(false);
    m.Move({5, 0, 0});
    m.ActivateMovement(true);
    Frames(30);
    EXPECT_FALSE(Agent(m).HasDestination());
    EXPECT_LT(m.transform().Position().Length(), 0.01f);

    m.Move({5, 0, 0});
    EXPECT_GT(FramesUntil([&] { return m.IsEndRun(); }), 0);
    EXPECT_NEAR(m.transform().Position().x, 5, 0.15f);
}

TEST_F(CharacterMovementTest, ArrivalNeedsTheAgentOnAndNoPathPending)
{
    CharacterMovement& m = Walker({2, 0, 2});
    Frames(1);
    m.Move(m.transform().Position());
    EXPECT_FALSE(m.IsEndRun()) << "still planning";
    EXPECT_EQ(FramesUntil([&] { return m.IsEndRun(); }, 3), 1) << "the spot it stands on";
    m.ActivateMovement(false);
    EXPECT_FALSE(m.IsEndRun()) << "however close, a disabled agent has not arrived";
    Frames(5);
    EXPECT_FALSE(m.IsEndRun());
}

TEST_F(CharacterMovementTest, SpeedIsTheSettingsSpeedTimesTheModifier)
{
    CharacterMovement& m = Walker();
    m.SetSpeedModifier(0.5f);
    Frames(1);
    // The modifier given before the start hook is overwritten: the speed is 4, not 4 * 0.5 = 2.
    EXPECT_FLOAT_EQ(Agent(m).speed, 4) << "the start hook sets the plain settings speed";
    m.SetSpeedModifier(0.5f);
    EXPECT_FLOAT_EQ(Agent(m).speed, 2);
    settings->SetSpeed(6);
    // The settings do not push their change to the agent. It stays at 4 * 0.5 = 2 until
    // UpdateSpeed recomputes 6 * 0.5 = 3.
    EXPECT_FLOAT_EQ(Agent(m).speed, 2);
    m.UpdateSpeed();
    EXPECT_FLOAT_EQ(Agent(m).speed, 3);

    m.Move({6, 0, 0});
    Frames(40);
    EXPECT_NEAR(m.CurrentSpeed(), 1, 0.05f) << "at full speed";

    CharacterMovement& still = Walker({-3, 0, -3});
    Frames(1);
    still.SetSpeedModifier(0);
    Frames(2);
    // Written as "not above 0" because 0 / 0 may be NaN, which fails an equality check but is
    // never greater than 0.
    EXPECT_FALSE(still.CurrentSpeed() > 0) << "0 / 0 counts as standing";
}
} // namespace
} // namespace visitors_test
