/*
 * Tests the tweens that act on a scene object's transform: moving, scaling, rotating, facing a
 * point and jumping. Each test starts a tween, steps the engine to a known fraction of its
 * duration and compares the transform with a value worked out by hand. Linear easing is set where
 * a halfway value matters, so that elapsed time and progress are the same number. Rotations are
 * compared as rotations where their angles could be written in more than one way.
 */
#include "TweenFixture.hpp"

namespace tween_test
{
namespace
{
class TweenTransform : public TweenFixture
{
protected:
    // Can bind here because the base fixture, which creates the object, is initialised first.
    Transform& t = object.transform();

    float Yaw() const { return t.EulerAngles().y; }
};

::testing::AssertionResult Near(Vec3 actual, Vec3 expected, float eps = 1e-4f)
{
    if (NearlyEqual(actual, expected, eps))
        return ::testing::AssertionSuccess();
    // Carries both vectors into the failure message, where a plain bool would print only "false".
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

TEST_F(TweenTransform, MoveIsWorldAndLocalMoveIsLocal)
{
    GameObject& parent = engine.GetScene().CreateObject("parent");
    parent.transform().SetPosition(Vec3(10, 0, 0));
    // The parent stands at x = 10, so the world target (10, 0, 5) is (0, 0, 5) locally, while the
    // sibling's local target (1, 0, 0) is (11, 0, 0) in the world.
    t.SetParent(&parent.transform(), false);
    GameObject& sibling = engine.GetScene().CreateObject("sibling", &parent.transform());

    tweens.Move(t, Vec3(10, 0, 5), 0.5f);
    tweens.LocalMove(sibling.transform(), Vec3(1, 0, 0), 0.5f);
    tweens.Scale(t, 2.0f, 0.5f);
    Frames(5);
    EXPECT_TRUE(Near(t.LocalPosition(), Vec3(0, 0, 5)));
    EXPECT_TRUE(Near(sibling.transform().Position(), Vec3(11, 0, 0)));
    EXPECT_TRUE(Near(t.LocalScale(), Vec3(2, 2, 2)));
}

TEST_F(TweenTransform, ScaleReadsItsStartWhenItBegins)
{
    t.SetLocalScale(Vec3(1, 1, 1));
    tweens.Scale(t, Vec3(3, 3, 3), 1.0f).SetEase(Ease::Linear);
    // Set after the tween was made and before its first update. Halfway from 0 to 3 is 1.5; a
    // start read at creation would give 2.
    t.SetLocalScale(Vec3::Zero());
    Frames(5);
    EXPECT_TRUE(Near(t.LocalScale(), Vec3(1.5f, 1.5f, 1.5f)));
}

TEST_F(TweenTransform, FullTurnLoopSpinsAndComesBackToIdentityEveryTwoSeconds)
{
    TweenHandle h = tweens.Rotate(t, Vec3(0, 360, 0), 2.0f, RotateMode::FullTurn)
                        .SetEase(Ease::Linear)
                        .SetLoops(-1)
                        .Play();
    // 25 frames of 0.02 s are 0.5 s, a quarter of the turn.
    Frames(25, 0.02f);
    EXPECT_NEAR(Yaw(), 90.0f, 1e-2f);
    EXPECT_TRUE(Near(t.Forward(), Vec3::Right()));
    Frames(25, 0.02f);
    EXPECT_TRUE(Near(t.Forward(), Vec3::Back()));
    for (int lap = 1; lap <= 5; ++lap)
    {
        // Half of the first lap is already done, so it needs only 50 more frames; each later lap
        // takes 100.
        Frames(lap == 1 ? 50 : 100, 0.02f);
        EXPECT_TRUE(SameRotation(t.Rotation(), Quat::Identity())) << "lap " << lap;
    }
    Frames(25, 0.02f);
    EXPECT_NEAR(Yaw(), 90.0f, 1e-2f);
    EXPECT_TRUE(tweens.IsActive(h));
}

// Full turn mode scales the Euler angles themselves, so (30, 360, 0) at 0.4 must stand at (12,
// 144, 0). Blending between the end rotations would lose the turn, since 360 degrees and 0 are the
// same rotation.
TEST_F(TweenTransform, AFullTurnFollowsItsEulerAnglesAboutOneAxisOrSeveral)
{
    for (const Vec3 end : {Vec3(0, 360, 0), Vec3(0, -300, 0), Vec3(30, 360, 0), Vec3(0, 180, -40)})
    {
        t.SetRotation(Quat::Identity());
        TweenHandle h = tweens.Rotate(t, end, 1.0f, RotateMode::FullTurn).SetEase(Ease::Linear).Play();
        Frames(20, 0.02f); // 0.4 of the way
        EXPECT_TRUE(SameRotation(t.Rotation(), Quat::Euler(end * 0.4f)))
            << end.x << ", " << end.y << ", " << end.z;
        // Otherwise this tween would go on turning the same transform while the next case runs.
        tweens.Kill(h);
    }
}

TEST_F(TweenTransform, ShortestRotationTakesTheShortWay)
{
    // To a heading of 270 degrees: the short way is 90 degrees to the left.
    tweens.Rotate(t, Vec3(0, 270, 0), 1.0f).SetEase(Ease::Linear);
    GameObject& other = engine.GetScene().CreateObject("other");
    tweens.Rotate(other.transform(), Vec3(0, 270, 0), 1.0f, RotateMode::FullTurn).SetEase(Ease::Linear);
    // Halfway the short way stands at -45, read as 315 degrees, and the full turn at 135. Both end
    // at the same rotation.
    Frames(5);
    EXPECT_NEAR(Yaw(), 315.0f, 1e-2f);
    EXPECT_NEAR(other.transform().EulerAngles().y, 135.0f, 1e-2f);
    Frames(5);
    EXPECT_TRUE(SameRotation(t.Rotation(), Quat::Euler(0, 270, 0)));
    EXPECT_TRUE(SameRotation(other.transform().Rotation(), Quat::Euler(0, 270, 0)));
}

TEST_F(TweenTransform, RotateToARotationAndLocalRotate)
{
    GameObject& parent = engine.GetScene().CreateObject("parent");
    parent.transform().SetRotation(Quat::Euler(0, 90, 0));
    GameObject& child = engine.GetScene().CreateObject("child", &parent.transform());
    const Quat target = Quat::Euler(30, 45, 0);
    tweens.Rotate(t, target, 0.5f);
    // The child ends at 45 degrees under a parent turned by 90, so it faces 135 in the world.
    tweens.LocalRotate(child.transform(), Vec3(0, 45, 0), 0.5f);
    Frames(5);
    EXPECT_TRUE(SameRotation(t.Rotation(), target));
    EXPECT_TRUE(SameRotation(child.transform().LocalRotation(), Quat::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(child.transform().Rotation(), Quat::Euler(0, 135, 0)));
}

TEST_F(TweenTransform, AnOvershootingEaseTurnsPastTheEndRotationAndBack)
{
    tweens.Rotate(t, Vec3(0, 90, 0), 1.0f).SetEase(Ease::OutBack);
    Frames(7);
    // OutBack gives about 1.08 at 0.7, so the yaw is near 97 degrees before it swings back to 90.
    EXPECT_NEAR(Yaw(), 90.0f * EaseValue(Ease::OutBack, 0.7f), 0.05f);
    EXPECT_GT(Yaw(), 95.0f);
    Frames(3);
    EXPECT_TRUE(SameRotation(t.Rotation(), Quat::Euler(0, 90, 0)));
}

TEST_F(TweenTransform, LookAtTurnsToFaceThePointFromWhereItStandsWhenItBegins)
{
    tweens.LookAt(t, Vec3(5, 0, 5), 0.5f);
    t.SetPosition(Vec3(5, 0, 0)); // before the first update: the direction is (0, 0, 5)
    Frames(5);
    EXPECT_TRUE(Near(t.Forward(), Vec3::Forward()));

    // From (5, 0, 0) the point (8, 5, 0) lies in the direction (3, 5, 0).
    tweens.LookAt(t, Vec3(5, 5, 0) + Vec3(3, 0, 0), 0.5f);
    Frames(5);
    EXPECT_TRUE(Near(t.Forward(), Vec3(3, 5, 0).Normalized()));

    const Quat before = t.Rotation();
    // The direction has no length here, so there is no heading to turn to and the rotation must be
    // kept.
    tweens.LookAt(t, t.Position(), 0.5f); // standing on the point: nothing turns
    Frames(5);
    EXPECT_TRUE(SameRotation(t.Rotation(), before));
}

struct JumpCase
{
    int jumps;
    float at;      // seconds into a 1 s linear jump
    Vec3 expected; // from (0,0,0) to (4,1,0) with power 2
};

// The base is already a test fixture, so only the parameter interface is added.
class TweenJump : public TweenTransform, public ::testing::WithParamInterface<JumpCase>
{
};

TEST_P(TweenJump, FollowsTheLineWithOneParabolaPerJump)
{
    const JumpCase c = GetParam();
    tweens.Jump(t, Vec3(4, 1, 0), 2.0f, c.jumps, 1.0f).SetEase(Ease::Linear);
    // One frame as long as the sample time reaches the point directly. A frame of 0 s must leave
    // the object at its start.
    engine.Frame(c.at);
    EXPECT_TRUE(Near(t.Position(), c.expected));
}

// The height above the line is 4 * power * x * (1 - x), with x the progress inside the current
// jump: one jump at 0.25 gives 4 * 2 * 0.25 * 0.75 = 1.5. With two jumps, 0.25 is the top of the
// first arc, and at 0.5 the object touches the line between them.
INSTANTIATE_TEST_SUITE_P(
    TweenArcs, TweenJump,
    ::testing::Values(JumpCase{1, 0.0f, Vec3(0, 0, 0)}, JumpCase{1, 0.5f, Vec3(2, 0.5f + 2.0f, 0)},
                      JumpCase{1, 0.25f, Vec3(1, 0.25f + 1.5f, 0)}, JumpCase{1, 1.0f, Vec3(4, 1, 0)},
                      JumpCase{2, 0.25f, Vec3(1, 0.25f + 2.0f, 0)}, JumpCase{2, 0.5f, Vec3(2, 0.5f, 0)},
                      JumpCase{2, 0.75f, Vec3(3, 0.75f + 2.0f, 0)}, JumpCase{2, 1.0f, Vec3(4, 1, 0)}));

TEST_F(TweenTransform, JumpHeightRunsInPlainTimeWhileTheLineFollowsTheEase)
{
    t.SetPosition(Vec3(0, 0.5f, 0));
    int completions = 0;
    tweens.Jump(t, Vec3(4, 0.5f, 4), 3.0f, 1, 1.0f).OnComplete([&] { ++completions; });
    Frames(5);
    const float e = EaseValue(DefaultEase, 0.5f);
    // The arc is at its full height of 3 at half the time, although the eased line is already past
    // its middle. An arc that followed the ease would be on its way down.
    EXPECT_TRUE(Near(t.Position(), Vec3(4 * e, 0.5f + 3.0f, 4 * e)));
    Frames(5);
    EXPECT_TRUE(Near(t.Position(), Vec3(4, 0.5f, 4)));
    EXPECT_EQ(completions, 1);
}
} // namespace
} // namespace tween_test
