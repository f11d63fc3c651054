// The pump: one ticking routine per served character, the working display, and the zone that
// hands characters to their pump transfer.
#include "ParkFixture.hpp"

#include "park/PumpController.hpp"
#include "park/PumpZone.hpp"
#include "platform/assets/AssetDatabase.hpp"

namespace park_test
{
namespace
{
// Drives a pump frame by frame and counts the payments its characters receive, then lets a trigger
// volume start the transfer through physics. ActivatePump returns a handle for one character's
// routine, and StopPump ends that routine, while the active flag and the display are shared by all
// characters at the pump. Frame times are fixed at 0.125 s where the interval matters, so the
// frame of a payment can be stated exactly.
const int HashPump = Animator::StringToHash("isPump");

class PumpTest : public ParkTest
{
protected:
    PumpTest()
    {
        // Every path gets the same controller, so the file name asked for in MakePump is
        // arbitrary. The isPump parameter must be declared here because Working reads it back.
        engine.Assets().SetFileReader(
            [](const std::string&, std::string& text, std::string&)
            {
                text = R"({"type": "AnimatorController", "parameters": [{"name": "isPump", "type": "Bool"}],
                           "states": [{"name": "Idle"}]})";
                return true;
            });
    }

    // A pump with two indicator spheres, ticking 0.25 every `interval` seconds.
    PumpController& MakePump(float interval)
    {
        GameObject& o = Make("Pump");
        // Inactive while it is put together, so that the interval, the spot, the spheres and the
        // Animator are all in place when the pump is activated; the test itself never assigns
        // pump.animator.
        o.SetActive(false);
        std::string error;
        o.AddComponent<Animator>().SetController(
            engine.Assets().LoadAsset<AnimatorController>("animators/Pump.json", error));
        PumpController& pump = o.AddComponent<PumpController>();
        pump.durationPump = interval;
        pump.tickPrecentPumpAir = 0.25f;
        pump.pumpPosition = &Spot("PumpSpot", {3, 0, 4}, &o.transform());
        for (int i = 0; i < 2; ++i)
            pump.spheres.push_back(&Make("Sphere", &o.transform()));
        o.SetActive(true);
        return pump;
    }

    // Returns whether the pump shows itself as working, and fails the test on a mixed display: one
    // sphere on and one off, or spheres that differ from the animator's isPump.
    bool Working(const PumpController& pump) const
    {
        const bool spheres = pump.spheres[0]->ActiveSelf() && pump.spheres[1]->ActiveSelf();
        const bool hidden = !pump.spheres[0]->ActiveSelf() && !pump.spheres[1]->ActiveSelf();
        EXPECT_TRUE(spheres || hidden) << "the indicators disagree";
        EXPECT_EQ(pump.animator->GetBool(HashPump), spheres) << "the animator and the indicators disagree";
        return spheres;
    }
};

// Frame times and intervals that add up exactly in binary.
constexpr float Tick = 0.125f;

TEST_F(PumpTest, IdleUntilTheFirstCharacterThenTicksOnceTheRoutinesOwnTimeReachesTheInterval)
{
    PumpController& pump = MakePump(0.5f);
    Frames(1, Tick);
    EXPECT_FALSE(Working(pump));
    EXPECT_FALSE(pump.IsActive());
    EXPECT_EQ(pump.PumpPosition(), Vec3(3, 0, 4));

    FakeInflate& air = Air();
    RoutineHandle handle = pump.ActivatePump(air);
    EXPECT_TRUE(handle.IsSet());
    EXPECT_TRUE(pump.IsActive());
    EXPECT_TRUE(Working(pump));

    // The start counts one frame time, then each frame one more: 0.5 s is reached after three
    // frames and paid out at the fourth.
    Frames(3, Tick);
    EXPECT_TRUE(air.inflated.empty());
    Frames(1, Tick);
    EXPECT_EQ(air.inflated, std::vector<float>{0.25f});
    // The second payment takes four frames again: nothing in the first three, then the fourth
    // brings the count to 2.
    Frames(3, Tick);
    EXPECT_EQ(air.inflated.size(), 1u);
    Frames(1, Tick);
    EXPECT_EQ(air.inflated.size(), 2u);
}

TEST_F(PumpTest, AnIntervalAtOrBelowZeroTicksInsideTheStartAndEveryFrameAfter)
{
    for (float interval : {0.0f, -1.0f})
    {
        PumpController& pump = MakePump(interval);
        FakeInflate& air = Air();
        RoutineHandle handle = pump.ActivatePump(air);
        // One payment happens inside ActivatePump, before any frame has run; three frames then
        // bring the count to 1 + 3 = 4, and after the stop it stays there.
        EXPECT_EQ(air.inflated.size(), 1u) << interval;
        Frames(3);
        EXPECT_EQ(air.inflated.size(), 4u) << interval;
        pump.StopPump(handle);
        Frames(3);
        EXPECT_EQ(air.inflated.size(), 4u) << interval;
    }
}

TEST_F(PumpTest, ACharacterThatLeavesBeforeTheIntervalGainsNothing)
{
    PumpController& pump = MakePump(0.5f);
    Frames(1, Tick);
    FakeInflate& air = Air();
    RoutineHandle handle = pump.ActivatePump(air);
    // The start and two frames count 3 × 0.125 = 0.375 s, short of 0.5 s. The ten frames after the
    // stop would be long enough for a payment if the routine were still running.
    Frames(2, Tick);
    pump.StopPump(handle);
    Frames(10, Tick);
    EXPECT_TRUE(air.inflated.empty());
    EXPECT_FALSE(Working(pump));
}

TEST_F(PumpTest, AnyStopSwitchesThePumpOffWhileOtherCharactersKeepFilling)
{
    PumpController& pump = MakePump(0);
    Frames(1);
    FakeInflate& first = Air("First");
    FakeInflate& second = Air("Second");
    RoutineHandle a = pump.ActivatePump(first);
    // The handle is dropped on purpose: this routine is never stopped and has to outlive the stop
    // of the first.
    pump.ActivatePump(second);

    pump.StopPump(a);
    EXPECT_FALSE(pump.IsActive());
    EXPECT_FALSE(Working(pump));
    // Counted after the stop, so that the payments made inside the two starts do not blur the
    // comparison: from here the first gains 0 in three frames and the second gains 3.
    const size_t firstTicks = first.inflated.size();
    const size_t secondTicks = second.inflated.size();
    Frames(3);
    EXPECT_EQ(first.inflated.size(), firstTicks);
    EXPECT_EQ(second.inflated.size(), secondTicks + 3);

    // An empty handle only resets the flag and the display; the worker AI's flag is plain.
    pump.SetIsActive(true);
    pump.ActivatePump(Air("Third"));
    pump.StopPump(RoutineHandle{});
    EXPECT_FALSE(pump.IsActive());
    EXPECT_FALSE(Working(pump));
    Frames(1);
    // Three frames before and one now make four, so stopping with an empty handle did not end the
    // second character's routine.
    EXPECT_EQ(second.inflated.size(), secondTicks + 4);
}

TEST_F(PumpTest, TheZoneHandsEveryEnteringCharacterToItsPumpTransferAndIgnoresOthers)
{
    PumpController& pump = MakePump(0.5f);
    GameObject& zone = Make("PumpZone");
    zone.transform().SetPosition({0, 0, 10});
    auto& volume = zone.AddComponent<BoxCollider>();
    // The volume reaches from 9 to 11 in z and from -1 to 1 in x, so the worker at its centre and
    // the bystander at x = 0.5 are both inside. The bystander has a collider but no character
    // component.
    volume.SetSize({2, 2, 2});
    volume.SetTrigger(true);
    zone.AddComponent<PumpZone>().pumpController = &pump;

    TestCharacter& character = Character("Worker");
    character.transform().SetPosition({0, 0, 10});
    Bystander().transform().SetPosition({0.5f, 0, 10});
    Frames(2);
    EXPECT_EQ(character.stateAction, BaseCharacterController::StateAction::pump);
    // A single entry after two frames: the transfer switched movement off once and did not repeat
    // it while the character stood in the zone.
    EXPECT_EQ(character.movement, std::vector<bool>{false});
}
} // namespace
} // namespace park_test
