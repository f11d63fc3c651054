// The body animator's two flags and the mood display's angry timer.
#include "VisitorFixture.hpp"

namespace visitors_test
{
namespace
{
// 1/32 s frames add up exactly, so a period in frames is exact.
constexpr float Tick = 1.0f / 32;

class VisitorMoodTest : public VisitorTest
{
protected:
    VisitorMoodTest()
    {
        // Nothing consumes the triggers here, so each reaction can be read and cleared.
        files["animators/TestMood.json"] = R"({"type": "AnimatorController",
            "parameters": [{"name": "ShowAngry", "type": "Trigger"}, {"name": "ShowHappy", "type": "Trigger"}],
            "states": [{"name": "Still"}]})";
        GameObject& display = Make("Mood");
        std::string error;
        Animator& animator = display.AddComponent<Animator>();
        animator.SetController(
            engine.Assets().LoadAsset<AnimatorController>("animators/TestMood.json", error));
        EXPECT_TRUE(animator.Controller()) << error;
        emotion = &Make("Visitor").AddComponent<VisitorEmotion>();
        emotion->animatorEmoji = &animator;
        Frames(1, Tick);
    }

    // The frame numbers (from 1) within `frames` in which an angry reaction fired.
    std::vector<int> AngryFrames(int frames)
    {
        std::vector<int> at;
        Animator& a = *emotion->animatorEmoji;
        for (int i = 1; i <= frames; ++i)
        {
            Frames(1, Tick);
            if (a.GetBool(emotion->HashShowAngry))
            {
                at.push_back(i);
                a.ResetTrigger(emotion->HashShowAngry);
            }
        }
        return at;
    }

    VisitorEmotion* emotion = nullptr;
};

TEST_F(VisitorMoodTest, EqualBoundsRepeatTheReactionWithAFixedPeriodOfFrameTime)
{
    emotion->minTimeAngry = emotion->maxTimeAngry = 0.5f;
    emotion->StartTimerAngry();
    const std::vector<int> at = AngryFrames(70);
    ASSERT_EQ(at.size(), 4u);
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_EQ(at[i] - at[i - 1], 16) << "0.5 s is 16 frames";
    // Started between frames, the timer counts the last frame's duration at once, so the first
    // reaction comes one period after the start like every later one.
    EXPECT_EQ(at[0], 16);
}

TEST_F(VisitorMoodTest, StoppingInTheLastFrameBeforeTheReactionPreventsIt)
{
    emotion->minTimeAngry = emotion->maxTimeAngry = 0.5f;
    emotion->StartTimerAngry();
    EXPECT_TRUE(AngryFrames(15).empty()) << "the reaction is due in the next frame";
    emotion->StopTimeAngry();
    EXPECT_FALSE(emotion->angryRoutine);
    EXPECT_TRUE(AngryFrames(100).empty());
}

TEST_F(VisitorMoodTest, StoppingAnIdleTimerDoesNothingAndALaterStartDrawsAFreshTime)
{
    emotion->minTimeAngry = 0.25f;
    emotion->maxTimeAngry = 1.0f;
    emotion->StopTimeAngry();
    emotion->StopTimeAngry();
    EXPECT_TRUE(AngryFrames(40).empty());
    std::vector<int> firsts;
    for (int round = 0; round < 6; ++round)
    {
        emotion->StartTimerAngry();
        const std::vector<int> at = AngryFrames(40);
        ASSERT_FALSE(at.empty());
        EXPECT_GE(at[0], 7);
        EXPECT_LE(at[0], 32);
        firsts.push_back(at[0]);
        emotion->StopTimeAngry();
    }
    std::sort(firsts.begin(), firsts.end());
    EXPECT_NE(firsts.front(), firsts.back()) << "every start draws its own time";
}

TEST_F(VisitorMoodTest, JumpingStopsTheRunAndLandingBackLeavesTheRunFlagAlone)
{
    VisitorController& v = Visitor();
    VisitorAnimation& anim = *v.visitorAnimation;
    Animator& body = *anim.animator;
    v.SetIsActive(false); // the physics step keeps its hands off the flags
    anim.Run(true);
    anim.Jump(true);
    EXPECT_FALSE(body.GetBool(anim.HashRun));
    EXPECT_TRUE(body.GetBool(anim.HashJump));
    anim.Run(true);
    anim.Jump(false);
    EXPECT_FALSE(body.GetBool(anim.HashJump));
    EXPECT_TRUE(body.GetBool(anim.HashRun));
}
} // namespace
} // namespace visitors_test
