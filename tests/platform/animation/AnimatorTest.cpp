// The layer-0 state machine: parameters, transitions, triggers, exit times, any-state
// transitions, crossfade timing, and polling the current state from routines.
#include "AnimationFixture.hpp"

#include "platform/routines/Routine.hpp"

#include <vector>

namespace animation_test
{
namespace
{
const int HashRun = Animator::StringToHash("isRun");

class AnimatorStates : public AnimationTest
{
};

// No transition has a duration or exit time, so a matching condition switches states in a single
// advance. Tests rely on starting in Idle, the first state listed.
const char* kRunController = R"({"type": "AnimatorController",
    "parameters": [{"name": "isRun", "type": "Bool"}],
    "states": [{"name": "Idle"}, {"name": "Run"}],
    "transitions": [
        {"from": "Idle", "to": "Run", "conditions": [{"parameter": "isRun", "mode": "True"}]},
        {"from": "Run", "to": "Idle", "conditions": [{"parameter": "isRun", "mode": "False"}]}]})";

// Records, in its frame and late-frame hooks, whether the animator shows "Run"; sets "isRun" in
// the frame hook of frame `setOn`.
struct Probe : Component
{
    // Must be set before the first frame: both hooks use it without a null check.
    Animator* animator = nullptr;
    int setOn = 2;
    // Advanced in the frame hook; the late hook reuses it, so both entries of one frame carry the
    // same number.
    int frame = 0;
    std::vector<std::string> seen;
    void onFrame() override
    {
        ++frame;
        // The write comes before the recording, so "frame2 Idle" proves that setting the parameter
        // does not itself change the state.
        if (frame == setOn)
            animator->SetBool(HashRun, true);
        seen.push_back("frame" + std::to_string(frame) + (InState(*animator, "Run") ? " Run" : " Idle"));
    }
    void onLateFrame() override
    {
        seen.push_back("late" + std::to_string(frame) + (InState(*animator, "Run") ? " Run" : " Idle"));
    }
};

TEST_F(AnimatorStates, ABoolEntersItsStateAtTheNextAdvanceAndNotBefore)
{
    GameObject& o = Make("Hero");
    Animator& a = Animate(o, Controller("Run", kRunController));
    Probe& probe = o.AddComponent<Probe>();
    probe.animator = &a;

    EXPECT_TRUE(InState(a, "Idle")); // the default state answers before the first frame
    Frames(3);
    // Set in the frame hook (step 4), entered at step 7, seen by the late hook (step 8).
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"frame1 Idle", "late1 Idle", "frame2 Idle", "late2 Run",
                                                    "frame3 Run", "late3 Run"}));
    EXPECT_TRUE(a.GetBool(HashRun));

    a.SetBool(HashRun, false);
    EXPECT_TRUE(InState(a, "Run"));
    Frames(1);
    EXPECT_TRUE(InState(a, "Idle"));
    EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Base Layer.Idle"));
    EXPECT_FALSE(a.GetCurrentStateInfo(0).IsName("Run"));
    EXPECT_FALSE(a.GetCurrentStateInfo(1).IsName("Idle")); // there is only layer 0
}

TEST_F(AnimatorStates, ATriggerIsConsumedByTheOneTransitionThatFires)
{
    const int hit = Animator::StringToHash("Hit");
    Animator& a = Animate(Make("A"), Controller("Hit", R"({"type": "AnimatorController",
        "parameters": [{"name": "Hit", "type": "Trigger"}],
        "states": [{"name": "A"}, {"name": "B"}, {"name": "C"}],
        "transitions": [
            {"from": "A", "to": "B", "conditions": [{"parameter": "Hit", "mode": "Trigger"}]},
            {"from": "A", "to": "C", "conditions": [{"parameter": "Hit", "mode": "Trigger"}]},
            {"from": "B", "to": "C", "conditions": [{"parameter": "Hit", "mode": "Trigger"}]}]})"));

    a.SetTrigger(hit);
    EXPECT_TRUE(a.GetBool(hit));
    Frames(1);
    EXPECT_TRUE(InState(a, "B")); // the first listed of the two listening transitions
    EXPECT_FALSE(a.GetBool(hit));
    Frames(3);
    EXPECT_TRUE(InState(a, "B")); // B -> C found the trigger spent

    a.SetTrigger(hit);
    // Both calls precede the frame, so the advance finds nothing pending; without the reset, B ->
    // C would fire.
    a.ResetTrigger(hit);
    Frames(1);
    EXPECT_TRUE(InState(a, "B"));
}

TEST_F(AnimatorStates, ATriggerNoTransitionUsesStaysSetUntilOneDoes)
{
    const int go = Animator::StringToHash("Go");
    const int later = Animator::StringToHash("Later");
    Animator& a = Animate(Make("A"), Controller("Later", R"({"type": "AnimatorController",
        "parameters": [{"name": "Go", "type": "Trigger"}, {"name": "Later", "type": "Trigger"}],
        "states": [{"name": "A"}, {"name": "B"}, {"name": "C"}],
        "transitions": [
            {"from": "A", "to": "B", "conditions": [{"parameter": "Go", "mode": "Trigger"}]},
            {"from": "B", "to": "C", "conditions": [{"parameter": "Later", "mode": "Trigger"}]}]})"));

    a.SetTrigger(later);
    // A listens for Go alone, so five advances leave Later pending rather than expiring it.
    Frames(5);
    EXPECT_TRUE(InState(a, "A"));
    EXPECT_TRUE(a.GetBool(later));

    a.SetTrigger(go);
    Frames(1);
    EXPECT_TRUE(InState(a, "B")); // one transition per advance
    Frames(1);
    EXPECT_TRUE(InState(a, "C"));
    EXPECT_FALSE(a.GetBool(later));
}

TEST_F(AnimatorStates, ExitTimeIsTheEarliestATransitionMayFire)
{
    const int ready = Animator::StringToHash("ready");
    Animator& a = Animate(Make("A"), Controller("Exit", R"({"type": "AnimatorController",
        "parameters": [{"name": "ready", "type": "Bool"}],
        "clips": [{"name": "Half", "curves": [{"property": "localPosition.x", "keys": [[0, 0], [0.5, 1]]}]}],
        "states": [{"name": "A", "clip": "Half"}, {"name": "B"}, {"name": "C"}],
        "transitions": [
            {"from": "A", "to": "B", "exitTime": 0.8},
            {"from": "B", "to": "C", "exitTime": 0.5,
             "conditions": [{"parameter": "ready", "mode": "True"}]}]})"));

    // A lasts 0.5 s: 0.8 of it is 0.4 s, 20 frames.
    Frames(19);
    EXPECT_TRUE(InState(a, "A"));
    // 19 frames of 0.02 s are 0.38 s, and 0.38 / 0.5 = 0.76, just short of 0.8.
    EXPECT_NEAR(a.GetCurrentStateInfo(0).normalizedTime, 0.76f, 1e-4f);
    Frames(1);
    EXPECT_TRUE(InState(a, "B"));
    // B starts at zero: the frame that fires the transition adds none of its time to the new
    // state.
    EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.0f);

    // B has no clip and counts as 1 s: the condition alone is not enough before 0.5.
    a.SetBool(ready, true);
    // 24 frames bring B to 0.48, and the 25th reaches 0.5 with the condition already true.
    Frames(24);
    EXPECT_TRUE(InState(a, "B"));
    Frames(1);
    EXPECT_TRUE(InState(a, "C"));

    // After the exit time, the transition waits for its condition.
    a.Play("B", 0.9f);
    // `ready` is still true from the step above, and B starts past its exit time, so leaving it
    // set would let the first frame go to C. Three frames then take B from 0.9 to 0.96 without a
    // transition.
    a.SetBool(ready, false);
    Frames(3);
    EXPECT_TRUE(InState(a, "B"));
    a.SetBool(ready, true);
    Frames(1);
    EXPECT_TRUE(InState(a, "C"));
}

TEST_F(AnimatorStates, AnAnyStateTransitionSkipsTheStateItTargetsUnlessToldOtherwise)
{
    const int angry = Animator::StringToHash("ShowAngry");
    // Builds two controllers that differ in canTransitionToSelf alone. Each needs its own name
    // because the name forms the key in `files`, where a repeat would overwrite the earlier JSON.
    auto controller = [&](const char* name, bool self)
    {
        return Controller(name, std::string(R"({"type": "AnimatorController",
            "parameters": [{"name": "ShowAngry", "type": "Trigger"}],
            "states": [{"name": "Idle"}, {"name": "Angry"}],
            "transitions": [
                {"from": "*", "to": "Angry", "canTransitionToSelf": )") +
                                    (self ? "true" : "false") + R"(,
                 "conditions": [{"parameter": "ShowAngry", "mode": "Trigger"}]},
                {"from": "Angry", "to": "Idle", "exitTime": 1}]})");
    };
    Animator& plain = Animate(Make("Plain"), controller("Plain", false));
    Animator& self = Animate(Make("Self"), controller("Self", true));

    for (Animator* a : {&plain, &self})
        a->SetTrigger(angry);
    // This frame enters Angry at time 0; the four after it bring both animators to 0.4 before the
    // second trigger.
    Frames(1, 0.1f);
    EXPECT_TRUE(InState(plain, "Angry"));
    EXPECT_TRUE(InState(self, "Angry"));
    Frames(4, 0.1f);
    for (Animator* a : {&plain, &self})
        a->SetTrigger(angry);
    Frames(1, 0.1f);
    // Plain kept playing Angry and its trigger waits; Self started Angry over.
    EXPECT_TRUE(InState(plain, "Angry"));
    EXPECT_NEAR(plain.GetCurrentStateInfo(0).normalizedTime, 0.5f, 1e-5f);
    EXPECT_TRUE(plain.GetBool(angry));
    EXPECT_FLOAT_EQ(self.GetCurrentStateInfo(0).normalizedTime, 0.0f);
    EXPECT_FALSE(self.GetBool(angry));

    // Back in Idle, the waiting trigger sends Plain to Angry again.
    Frames(5, 0.1f);
    // Five more frames take Plain from 0.5 to 1.0, where the exit transition fires. The any-state
    // transition cannot take the trigger while Angry is current, so it is still pending in Idle.
    EXPECT_TRUE(InState(plain, "Idle"));
    Frames(1, 0.1f);
    EXPECT_TRUE(InState(plain, "Angry"));
    EXPECT_FALSE(plain.GetBool(angry));
}

TEST_F(AnimatorStates, DuringACrossfadeTheSourceIsCurrentAndTheDestinationIsNext)
{
    Animator& a = Animate(Make("A"), Controller("Fade", R"({"type": "AnimatorController",
        "parameters": [{"name": "isRun", "type": "Bool"}],
        "states": [{"name": "Idle"}, {"name": "Run"}],
        "transitions": [{"from": "Idle", "to": "Run", "duration": 0.1,
                         "conditions": [{"parameter": "isRun", "mode": "True"}]}]})"));
    a.SetBool(HashRun, true);
    // The first advance starts the fade with none of its 0.1 s elapsed, so Idle stays current and
    // Run is next.
    Frames(1);
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_TRUE(InState(a, "Idle"));
    EXPECT_TRUE(a.GetNextStateInfo(0).IsName("Run"));
    // Four frames bring the fade to 0.08 s; the fifth completes 0.1 s and makes Run current.
    Frames(4);
    EXPECT_TRUE(InState(a, "Idle"));
    Frames(1);
    EXPECT_FALSE(a.IsInTransition(0));
    EXPECT_TRUE(InState(a, "Run"));
    EXPECT_FALSE(a.GetNextStateInfo(0).IsName("Run"));
    // The destination's time ran during the fade: 0.1 s of a 1 s state.
    EXPECT_NEAR(a.GetCurrentStateInfo(0).normalizedTime, 0.1f, 1e-5f);
}

TEST_F(AnimatorStates, UnknownParameterIdsAreIgnoredAndReportedOnce)
{
    Animator& a = Animate(Make("Hero"), Controller("Run", kRunController));
    const int nope = Animator::StringToHash("isRunning");
    a.SetBool(nope, true);
    a.SetFloat(nope, 2.0f);
    a.SetTrigger(nope);
    a.ResetTrigger(nope);
    Frames(2);
    EXPECT_TRUE(InState(a, "Idle"));
    EXPECT_FALSE(a.GetBool(nope));
    EXPECT_FLOAT_EQ(a.GetFloat(nope), 0.0f);
    EXPECT_FALSE(a.HasParameter(nope));
    EXPECT_TRUE(a.HasParameter(HashRun));
    // Warnings() adds up repeat counts, so 1 means the four writes and the reads of this id
    // produced a single report, not one entry repeated.
    EXPECT_EQ(Warnings(), 1);
    EXPECT_TRUE(log.Contains("has no parameter with id"));

    // Without a controller every call is a no-op too.
    Animator& bare = Make("Bare").AddComponent<Animator>();
    bare.SetBool(HashRun, true);
    Frames(1);
    EXPECT_FALSE(bare.GetBool(HashRun));
    EXPECT_FALSE(bare.GetCurrentStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorStates, OnlyEnabledAnimatorsOnActiveObjectsAdvance)
{
    auto c = Controller("Run", kRunController);
    GameObject& o = Make("Hero");
    Animator& a = Animate(o, c);
    // Both animators share one controller, yet each keeps its own parameters and time, so `b`
    // serves as the running control while `a` is held.
    Animator& b = Animate(Make("Other"), c);
    Frames(5);
    const float t = a.GetCurrentStateInfo(0).normalizedTime;
    EXPECT_NEAR(t, 0.1f, 1e-5f);
    EXPECT_EQ(engine.Animation().AnimatorCount(), 2u);

    a.SetEnabled(false);
    Frames(5);
    EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, t);
    // Enabled again before the object is deactivated, so the next check tests the object's active
    // flag by itself.
    a.SetEnabled(true);
    o.SetActive(false);
    a.SetBool(HashRun, true); // parameters still take writes
    Frames(5);
    EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, t);
    EXPECT_TRUE(InState(a, "Idle"));
    EXPECT_EQ(engine.Animation().AnimatorCount(), 1u);

    o.SetActive(true); // state and parameters were kept
    Frames(1);
    // The write made while inactive takes effect at the first advance after reactivation.
    EXPECT_TRUE(InState(a, "Run"));
    // `b` missed no frame: 5 + 5 + 5 + 1 = 16 frames of 0.02 s give 0.32 of a 1 s state.
    EXPECT_NEAR(b.GetCurrentStateInfo(0).normalizedTime, 0.32f, 1e-5f);
}

// The wait of a self-destroying effect: until the named state is current, then while it is.
Routine WaitEndAnimation(Ref<Animator> animator, std::string state, std::vector<std::string>* trace)
{
    // The reference is tested first, so a destroyed animator ends the wait instead of being
    // dereferenced. The check precedes the await, so a state already current costs no extra frame,
    // while a name that never becomes current keeps the routine waiting as long as the animator
    // lives.
    while (animator && !animator->GetCurrentStateInfo(0).IsName(state))
        co_await NextFrame();
    trace->push_back("entered");
    while (animator && animator->GetCurrentStateInfo(0).IsName(state))
        co_await NextFrame();
    trace->push_back("left");
    // The second loop also ends when the animator is gone, so it is tested again before its scene
    // is used.
    if (animator)
        animator->GetScene().Destroy(&animator->gameObject());
}

struct SelfDestroying : Component
{
    // Filled in after AddComponent; that works because onStarted runs in the first frame, not
    // during the add.
    std::string state;
    std::vector<std::string>* trace = nullptr;
    void onStarted() override
    {
        // Needs an Animator on the same object, as the result is used without a null check.
        Animator* a = GetComponent<Animator>();
        // Set before the routine starts, so the animator enters Pop in this same frame; the
        // routine's first check runs earlier and still sees Idle.
        a->SetTrigger(Animator::StringToHash("Play"));
        StartRoutine(WaitEndAnimation(Ref<Animator>(a), state, trace));
    }
};

TEST_F(AnimatorStates, ARoutineSeesANamedStateEnteredAndThenLeft)
{
    auto c = Controller("Effect", R"({"type": "AnimatorController",
        "parameters": [{"name": "Play", "type": "Trigger"}],
        "clips": [{"name": "Pop", "curves": [{"property": "localScale.x", "keys": [[0, 1], [0.2, 2]]}]}],
        "states": [{"name": "Idle"}, {"name": "Pop", "clip": "Pop"}, {"name": "Done"}],
        "transitions": [
            {"from": "Idle", "to": "Pop", "conditions": [{"parameter": "Play", "mode": "Trigger"}]},
            {"from": "Pop", "to": "Done", "exitTime": 1}]})");
    std::vector<std::string> trace, wrongTrace;
    GameObject& effect = Make("Effect");
    Animate(effect, c);
    auto& d = effect.AddComponent<SelfDestroying>();
    d.state = "Pop";
    d.trace = &trace;
    GameObject& wrong = Make("Wrong");
    Animate(wrong, c);
    auto& w = wrong.AddComponent<SelfDestroying>();
    // No state has this name, so this object's routine stays in its first wait even while its
    // animator passes through Pop.
    w.state = "Popp";
    w.trace = &wrongTrace;
    Ref<GameObject> effectRef(&effect), wrongRef(&wrong);

    Frames(1); // started, trigger fired, entered Pop at step 7 of this frame
    EXPECT_TRUE(trace.empty());
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"entered"}));
    Frames(9); // Pop lasts 0.2 s: left at frame 11
    EXPECT_EQ(trace.size(), 1u);
    // Routines poll before the animator step, so the change made in frame 11 is seen in frame 12,
    // which also destroys the object.
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"entered", "left"}));
    EXPECT_FALSE(effectRef);
    Frames(50);
    EXPECT_TRUE(wrongRef);
    EXPECT_TRUE(wrongTrace.empty());
}
} // namespace
} // namespace animation_test
