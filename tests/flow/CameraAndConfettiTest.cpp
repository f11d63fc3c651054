/*
 * Steps the engine in frames of 0.02 s and checks two timed effects. A fill level moves the follow
 * camera's offset between two set places through a half-second tween, and activating the confetti
 * starts one particle system at once and the other after a delay. The camera fixture wires its two
 * components inside one scene batch, while the confetti test borrows a whole level from LevelTest.
 */
#include "FlowFixture.hpp"

#include "flow/CameraController.hpp"
#include "platform/render/FollowCamera.hpp"
#include "platform/tween/Ease.hpp"
#include "platform/tween/TweenManager.hpp"

#include <cmath>
#include <limits>

using namespace flow_test;

namespace
{
const Vec3 Default{0, 8, -8};
const Vec3 End{0, 16, -20};

void ExpectNear(Vec3 got, Vec3 want, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

class FlowCamera : public FlowTest
{
protected:
    FollowCamera* followCamera = nullptr;
    CameraController* cameraController = nullptr;

    FlowCamera()
    {
        scene().BeginBatch();
        followCamera = &Make("PlayerCamera").AddComponent<FollowCamera>();
        followCamera->SetFollowOffset(Default);
        cameraController = &Make("CameraController").AddComponent<CameraController>();
        cameraController->playerCamera = followCamera;
        cameraController->defaultFollowOffset = Default;
        cameraController->endFollowOffset = End;
        scene().EndBatch(true);
    }

    Vec3 Offset() const { return followCamera->FollowOffset(); }
};
} // namespace

TEST_F(FlowCamera, TheOffsetGoesToTheFillLevelsPlaceClampedToTheRange)
{
    EXPECT_EQ(cameraController->transposerPlayerCamera.Get(), followCamera);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, Vec3> cases[] = {
        {1, End},       {0, Default},  {0.25f, Vec3(0, 10, -11)},
        {1.7f, End},    {-1, Default}, {0.5f, Vec3(0, 12, -14)},
        {nan, Default},
    };
    // One controller runs the cases in sequence, so each tween starts where the last one ended.
    // Fill 0.25 gives y = 8 + 8 * 0.25 = 10 and z = -8 - 12 * 0.25 = -11; NaN must land on the
    // default.
    for (auto [fill, target] : cases)
    {
        cameraController->SetFollowOffset(fill);
        Frames(25); // 0.5 s
        ExpectNear(Offset(), target, "fill " + std::to_string(fill));
        EXPECT_FALSE(engine.Tweens().IsActive(cameraController->currentTween));
    }
}

TEST_F(FlowCamera, ASecondCallRunsItsFullHalfSecondFromWhereTheFirstStopped)
{
    cameraController->SetFollowOffset(1);
    Frames(10); // 0.2 s of the first tween
    const Vec3 from = Offset();
    // 0.2 s of a 0.5 s tween is progress 0.4, which is eased before it scales the way from Default
    // to End.
    ExpectNear(from, Default + (End - Default) * EaseValue(DefaultEase, 0.4f), "first tween at 0.2 s");

    cameraController->SetFollowOffset(0);
    for (int frame = 1; frame <= 25; ++frame)
    {
        Frames(1);
        const float progress = frame * Dt / 0.5f;
        ExpectNear(Offset(), from + (Default - from) * EaseValue(DefaultEase, progress),
                   "second tween, frame " + std::to_string(frame));
    }
    // The last frame must hit the target exactly, hence no tolerance here.
    EXPECT_EQ(Offset(), Default);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

namespace
{
class FlowConfetti : public LevelTest
{
};
} // namespace

TEST_F(FlowConfetti, TheBurstPlaysAtOnceAndTheExplosionAfterTheDelay)
{
    BuildLevel({});
    Frames(1);
    ASSERT_FALSE(confetti->gameObject().ActiveSelf());
    // 0.31 s lies between frame 15 (0.30 s) and frame 16 (0.32 s), so rounding in the summed frame
    // times cannot move the result.
    confetti->_delayFirstExplose = 0.31f;
    confetti->ActivateConfetti();
    EXPECT_TRUE(confetti->gameObject().ActiveInHierarchy());
    EXPECT_TRUE(confetti->_common->IsPlaying());
    EXPECT_FALSE(confetti->_firstExplose->IsPlaying());
    Frames(15); // 0.30 s
    EXPECT_FALSE(confetti->_firstExplose->IsPlaying());
    Frames(1);
    EXPECT_TRUE(confetti->_firstExplose->IsPlaying());
}
