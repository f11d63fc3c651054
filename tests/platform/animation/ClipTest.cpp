// Clips: curves on descendants by path, the kinds of values they drive, looping, the rest pose
// and crossfades.
#include "AnimationFixture.hpp"

#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/ui/CanvasGroup.hpp"

#include <cmath>
#include <limits>

namespace animation_test
{
namespace
{
class Clips : public AnimationTest
{
protected:
    // Root (with a canvas group) > Body > Arm (with a skinned mesh).
    GameObject& root = Make("Root");
    GameObject& body = Make("Body", &root.transform());
    GameObject& arm = Make("Arm", &body.transform());
    CanvasGroup& group = root.AddComponent<CanvasGroup>();
    SkinnedMeshRenderer& mesh = arm.AddComponent<SkinnedMeshRenderer>();

    Clips() { mesh.SetMesh("character"); }

    // A controller with one state playing `curves`.
    Animator& Play(const std::string& curves, bool loop = false)
    {
        return Animate(root, Controller("One", R"({"type": "AnimatorController",
            "clips": [{"name": "C", "loop": )" + std::string(loop ? "true" : "false") +
                                                   R"(, "curves": [)" + curves + R"(]}],
            "states": [{"name": "S", "clip": "C"}]})"));
    }
};

TEST_F(Clips, CurvesDriveDescendantsByPath)
{
    Play(R"({"path": "Body/Arm", "property": "localPosition", "keys": [[0, 0, 0, 0], [1, 2, 4, 0]]},
            {"path": "Body/Arm", "property": "blendShape[1]", "keys": [[0, 0], [1, 100]]},
            {"path": "", "property": "alpha", "keys": [[0, 1], [1, 0]]},
            {"path": "Body", "property": "localEulerAngles.y", "keys": [[0, 0], [1, 90]]},
            {"path": "Body", "property": "localScale", "keys": [[0, 1, 1, 1], [1, 3, 3, 3]]})");
    Frames(25); // 0.5 s
    EXPECT_TRUE(NearlyEqual(arm.transform().LocalPosition(), Vec3(1, 2, 0)));
    EXPECT_NEAR(mesh.GetBlendShapeWeight(1), 50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(mesh.GetBlendShapeWeight(0), 0.0f);
    EXPECT_NEAR(group.Alpha(), 0.5f, 1e-5f);
    EXPECT_TRUE(SameRotation(body.transform().LocalRotation(), Quat::Euler(0, 45, 0)));
    EXPECT_TRUE(NearlyEqual(body.transform().LocalScale(), Vec3(2, 2, 2)));

    Frames(50); // a clip that does not loop holds its last key
    EXPECT_TRUE(NearlyEqual(arm.transform().LocalPosition(), Vec3(2, 4, 0)));
    EXPECT_FLOAT_EQ(group.Alpha(), 0.0f);
    EXPECT_NEAR(root.GetComponent<Animator>()->GetCurrentStateInfo(0).normalizedTime, 1.5f, 1e-4f);
}

TEST_F(Clips, AHeldPoseIsWrittenAgainOverWhatCodeSetAndANewControllerSamplesAfresh)
{
    Animator& a = Play(R"({"path": "Body", "property": "localPosition.x", "keys": [[0, 0], [0.2, 3]]},
                          {"path": "Body", "property": "localEulerAngles.y", "keys": [[0, 0], [0.2, 30]]})");
    Frames(20); // well past the last key: the same values every frame
    for (int i = 0; i < 2; ++i)
    {
        body.transform().SetLocalPosition(Vec3(9, 0, 0));
        body.transform().SetLocalRotation(Quat::Euler(0, 80, 0));
        Frames(1);
        EXPECT_NEAR(body.transform().LocalPosition().x, 3.0f, 1e-5f);
        EXPECT_TRUE(SameRotation(body.transform().LocalRotation(), Quat::Euler(0, 30, 0)));
    }
    // The same state index at the same clip time: only the controller differs.
    a.SetController(Controller("Other", R"({"type": "AnimatorController",
        "clips": [{"name": "C", "curves": [
            {"path": "Body", "property": "localPosition.x", "keys": [[0, 0], [0.2, 7]]},
            {"path": "Body", "property": "localEulerAngles.y", "keys": [[0, 0], [0.2, -40]]}]}],
        "states": [{"name": "S", "clip": "C"}]})"));
    a.Play("S", 3);
    Frames(1);
    EXPECT_NEAR(body.transform().LocalPosition().x, 7.0f, 1e-5f);
    EXPECT_TRUE(SameRotation(body.transform().LocalRotation(), Quat::Euler(0, -40, 0)));
}

// An animator passes by the bones nobody touched without reading them; these are the ways a bone
// can be touched, shared or lost behind its back.
TEST_F(Clips, HeldPosesWinOverCodeWhateverSharesNamesOrOutlivesTheirBones)
{
    // Two paths naming one bone, a moving curve and a held value on the same property: the later
    // binding is written last, every frame. A second animator on a bone the first one holds.
    GameObject& flag = Make("Flag", &root.transform());
    Play(R"({"path": "Body", "property": "localPosition.z", "keys": [[0, 0], [0.4, 4]]},
            {"path": "Body/", "property": "localPosition.z", "keys": [[0, 6]]},
            {"path": "Body/Arm", "property": "localScale.x", "keys": [[0, 2]]},
            {"path": "Flag", "property": "active", "keys": [[0, 1]]})",
         true);
    Animate(arm, Controller("OnArm", R"({"type": "AnimatorController",
        "clips": [{"name": "C", "curves": [
            {"path": "", "property": "localEulerAngles.y", "keys": [[0, 0], [0.2, 30]]}]}],
        "states": [{"name": "S", "clip": "C"}]})"));
    Frames(12);
    for (int i = 0; i < 2; ++i)
    {
        body.transform().SetLocalPosition(Vec3(9, 9, 9));
        arm.transform().SetLocalScale(Vec3(5, 5, 5));
        arm.transform().SetLocalRotation(Quat::Euler(0, 80, 0));
        flag.SetActive(false);
        Frames(1);
        EXPECT_TRUE(flag.ActiveSelf());
        EXPECT_TRUE(NearlyEqual(body.transform().LocalPosition(), Vec3(9, 9, 6)));
        EXPECT_TRUE(NearlyEqual(arm.transform().LocalScale(), Vec3(2, 5, 5)));
        EXPECT_TRUE(SameRotation(arm.transform().LocalRotation(), Quat::Euler(0, 30, 0)));
    }

    // A bone destroyed under a live animator; an animator destroyed before the bone it held; an
    // animator and its bone in one sweep. The sanitizer build reads freed memory here if a
    // transform tells an animator that is gone, or one is told by a transform that is.
    scene().Destroy(&arm);
    Frames(2);
    EXPECT_FLOAT_EQ(body.transform().LocalPosition().z, 6.0f);
    for (bool together : {false, true})
    {
        GameObject& other = Make("Other");
        GameObject& bone = Make("Bone", &other.transform());
        Animator& a = Animate(other, Controller("OnOther", R"({"type": "AnimatorController",
            "clips": [{"name": "C", "curves": [
                {"path": "Bone", "property": "localScale.x", "keys": [[0, 2]]}]}],
            "states": [{"name": "S", "clip": "C"}]})"));
        Frames(2);
        EXPECT_FLOAT_EQ(bone.transform().LocalScale().x, 2.0f);
        if (!together)
        {
            scene().Destroy(&a);
            Frames(1);
            bone.transform().SetLocalScale(Vec3(7, 7, 7));
            Frames(1);
            EXPECT_FLOAT_EQ(bone.transform().LocalScale().x, 7.0f);
        }
        scene().Destroy(&other);
        Frames(1);
    }
    scene().Destroy(&root);
    Frames(1);
    EXPECT_TRUE(scene().Objects().empty());
}

TEST_F(Clips, ALoopingClipWraps)
{
    Animator& a =
        Play(R"({"path": "Body", "property": "localPosition.x", "keys": [[0, 0], [0.4, 4]]})", true);
    Frames(25); // 0.5 s: 0.1 s into the second loop
    EXPECT_NEAR(body.transform().LocalPosition().x, 1.0f, 1e-3f);
    EXPECT_NEAR(a.GetCurrentStateInfo(0).normalizedTime, 1.25f, 1e-4f);
    EXPECT_TRUE(a.GetCurrentStateInfo(0).loop);
    EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).length, 0.4f);
}

// While one curve moves every frame, the values the state does not animate still win over code,
// and a float that crosses a threshold after many quiet frames still switches states.
TEST_F(Clips, RestValuesBesideAMovingCurveAreWrittenAgainAndAQuietStateStillLeavesOnAFloat)
{
    const int speed = Animator::StringToHash("speed");
    Animator& a = Animate(root, Controller("Two", R"({"type": "AnimatorController",
        "parameters": [{"name": "speed", "type": "Float"}],
        "clips": [
            {"name": "Bob", "loop": true, "curves": [
                {"path": "Body", "property": "localPosition.x", "keys": [[0, 0], [0.4, 4]]}]},
            {"name": "Turn", "curves": [
                {"path": "Body", "property": "localEulerAngles.y", "keys": [[0, 30]]},
                {"path": "Body/Arm", "property": "localScale", "keys": [[0, 2, 2, 2]]}]}],
        "states": [{"name": "Bob", "clip": "Bob"}, {"name": "Turn", "clip": "Turn"}],
        "transitions": [{"from": "Bob", "to": "Turn",
                         "conditions": [{"parameter": "speed", "mode": "Greater", "threshold": 1}]}]})"));
    Frames(5);
    for (int i = 0; i < 2; ++i)
    {
        body.transform().SetLocalRotation(Quat::Euler(0, 80, 0));
        arm.transform().SetLocalScale(Vec3(5, 5, 5));
        Frames(1);
        EXPECT_TRUE(SameRotation(body.transform().LocalRotation(), Quat::Identity()));
        EXPECT_TRUE(NearlyEqual(arm.transform().LocalScale(), Vec3(1, 1, 1)));
    }
    a.SetFloat(speed, -0.0f);
    EXPECT_TRUE(std::signbit(a.GetFloat(speed))); // kept as set, though no outcome changes
    Frames(30);
    EXPECT_TRUE(InState(a, "Bob"));
    a.SetFloat(speed, 1.5f);
    Frames(1);
    EXPECT_TRUE(InState(a, "Turn"));
    EXPECT_TRUE(SameRotation(body.transform().LocalRotation(), Quat::Euler(0, 30, 0)));
    EXPECT_TRUE(NearlyEqual(arm.transform().LocalScale(), Vec3(2, 2, 2)));
}

TEST_F(Clips, OneComponentCurvesLeaveTheOthersAndActiveSteps)
{
    GameObject& flag = Make("Flag", &root.transform());
    body.transform().SetLocalPosition(Vec3(3, 0, 7));
    Play(R"({"path": "Body", "property": "localPosition.y", "keys": [[0, 0], [1, 1]]},
            {"path": "Flag", "property": "active", "keys": [[0, 1], [0.49, 0], [0.79, 1]]})");
    Frames(10);
    body.transform().SetLocalPosition(Vec3(5, 0, 7)); // game code moves x meanwhile
    Frames(14);                                       // 0.48 s
    EXPECT_TRUE(NearlyEqual(body.transform().LocalPosition(), Vec3(5, 0.48f, 7)));
    EXPECT_TRUE(flag.ActiveSelf()); // stepped: no fading between 1 and 0
    Frames(1);
    EXPECT_FALSE(flag.ActiveSelf());
    Frames(15);
    EXPECT_TRUE(flag.ActiveSelf());
}

TEST_F(Clips, RelativeCurvesOffsetTheRestPose)
{
    body.transform().SetLocalPosition(Vec3(0, 2, 0));
    arm.transform().SetLocalEulerAngles(Vec3(0, 90, 0));
    Play(R"({"path": "Body", "property": "localPosition.y", "relative": true, "keys": [[0, 0], [1, 1]]},
            {"path": "Body/Arm", "property": "localEulerAngles", "relative": true,
             "keys": [[0, 0, 0, 0], [1, 0, 20, 0]]})");
    Frames(25);
    EXPECT_NEAR(body.transform().LocalPosition().y, 2.5f, 1e-4f);
    EXPECT_TRUE(SameRotation(arm.transform().LocalRotation(), Quat::Euler(0, 100, 0), 0.05f));
}

TEST_F(Clips, ACrossfadeBlendsTheStatesAndValuesNoStateAnimatesRestWhereTheyWere)
{
    const int go = Animator::StringToHash("go");
    body.transform().SetLocalPosition(Vec3(1, 0, 0));
    arm.transform().SetLocalEulerAngles(Vec3(0, 350, 0));
    Animator& a = Animate(root, Controller("Fade", R"({"type": "AnimatorController",
        "parameters": [{"name": "go", "type": "Trigger"}],
        "clips": [{"name": "Left", "curves": [
                      {"path": "Body", "property": "localPosition.x", "keys": [[0, -10]]}]},
                  {"name": "Right", "curves": [
                      {"path": "Body", "property": "localPosition.x", "keys": [[0, 10]]},
                      {"path": "Body/Arm", "property": "localEulerAngles.y", "keys": [[0, 10]]}]}],
        "states": [{"name": "Left", "clip": "Left"}, {"name": "Right", "clip": "Right"},
                   {"name": "Rest"}],
        "transitions": [
            {"from": "Left", "to": "Right", "duration": 0.2,
             "conditions": [{"parameter": "go", "mode": "Trigger"}]},
            {"from": "Right", "to": "Rest", "duration": 0.2,
             "conditions": [{"parameter": "go", "mode": "Trigger"}]}]})"));
    Frames(1);
    EXPECT_FLOAT_EQ(body.transform().LocalPosition().x, -10.0f);
    EXPECT_TRUE(SameRotation(arm.transform().LocalRotation(), Quat::Euler(0, -10, 0)));

    a.SetTrigger(go);
    Frames(6); // fired at the first, 0.1 s into the fade after the sixth
    EXPECT_TRUE(InState(a, "Left"));
    EXPECT_NEAR(body.transform().LocalPosition().x, 0.0f, 1e-3f);
    // Between the rest pose (-10, read as 350) and 10: the short way round.
    EXPECT_TRUE(SameRotation(arm.transform().LocalRotation(), Quat::Euler(0, 0, 0), 0.05f));
    Frames(5);
    EXPECT_TRUE(InState(a, "Right"));
    EXPECT_FLOAT_EQ(body.transform().LocalPosition().x, 10.0f);

    a.SetTrigger(go);
    Frames(11); // into Rest, where nothing is animated: back to the bound rest pose
    EXPECT_TRUE(InState(a, "Rest"));
    EXPECT_NEAR(body.transform().LocalPosition().x, 1.0f, 1e-4f);
    EXPECT_TRUE(SameRotation(arm.transform().LocalRotation(), Quat::Euler(0, 350, 0), 0.05f));
}

TEST_F(Clips, MissingTargetsAreReportedOnceAndSkipped)
{
    Make("Plain", &root.transform());
    Play(R"({"path": "Body/Leg", "property": "localPosition.x", "keys": [[0, 0], [1, 1]]},
            {"path": "Plain", "property": "alpha", "keys": [[0, 0], [1, 1]]},
            {"path": "Body", "property": "blendShape[0]", "keys": [[0, 0], [1, 1]]},
            {"path": "Body/Arm", "property": "blendShape[9]", "keys": [[0, 0], [1, 100]]},
            {"path": "Body/Arm", "property": "localPosition.z", "keys": [[0, 0], [1, 1]]})");
    Frames(25);
    EXPECT_NEAR(arm.transform().LocalPosition().z, 0.5f, 1e-4f); // the rest still plays
    EXPECT_EQ(Warnings(), 3);
    EXPECT_TRUE(log.Contains("animates \"Body/Leg\", which is not a descendant"));
    EXPECT_TRUE(log.Contains("animates a CanvasGroup on \"Plain\", which has none"));
    EXPECT_TRUE(log.Contains("animates a SkinnedMeshRenderer on \"Body\", which has none"));

    // Paths are bound once: a child made later is found only after Rebind.
    GameObject& leg = Make("Leg", &body.transform());
    Frames(1);
    EXPECT_FLOAT_EQ(leg.transform().LocalPosition().x, 0.0f);
    root.GetComponent<Animator>()->Rebind();
    Frames(1);
    EXPECT_NEAR(leg.transform().LocalPosition().x, 0.54f, 1e-4f);
}

// Files cannot hold them, but a controller built in code can: an infinite key time made the
// clip's length infinite and its normalised time NaN, and the sampler read before its keys.
TEST(ControllerInCode, NonFiniteNumbersDoNotCompileAndANaNTimeSamplesTheFirstKey)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    auto make = []
    {
        AnimatorController c;
        c.parameters = {{"level", AnimatorParameterType::Float, DataValue()}};
        c.clips = {{"C", true, {{"", "alpha", {{0, 1}, {1, 0}}, false}}}};
        c.states = {{"S", "C", 1}, {"T", "", 1}};
        c.transitions = {{"S", "T", {{"level", AnimatorConditionMode::Greater, 0.5f}}, -1, 0, false}};
        return c;
    };
    struct Case
    {
        const char* expected;
        void (*spoil)(AnimatorController&);
    } cases[] = {
        {"keys[1]: expected finite numbers, got inf",
         [](AnimatorController& c) { c.clips[0].curves[0].keys[1][0] = inf; }},
        {"keys[0]: expected finite numbers, got nan",
         [](AnimatorController& c) { c.clips[0].curves[0].keys[0][1] = nan; }},
        {"state \"S\": expected a finite speed, got nan",
         [](AnimatorController& c) { c.states[0].speed = nan; }},
        {"expected a finite exit time and duration",
         [](AnimatorController& c) { c.transitions[0].exitTime = inf; }},
        {"conditions[0]: expected a finite threshold",
         [](AnimatorController& c) { c.transitions[0].conditions[0].threshold = -inf; }},
    };
    AnimatorController good = make();
    ASSERT_EQ(good.Compile(), "");
    for (const Case& c : cases)
    {
        AnimatorController bad = make();
        c.spoil(bad);
        const std::string error = bad.Compile();
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.expected << "\n  gave: " << error;
        EXPECT_FALSE(bad.Compiled());
    }

    const AnimatorController::Curve& curve = good.Clips()[0].curves[0];
    EXPECT_EQ(curve.Sample(nan), 1.0f);
    EXPECT_EQ(curve.Sample(inf), 0.0f);
    EXPECT_EQ(curve.Sample(0.5f), 0.5f);
}
} // namespace
} // namespace animation_test
