/*
 * Checks the easing curves by calling EaseValue with plain numbers, with no engine or frames
 * involved. One test walks the list of curves for the properties they share, a parameterised suite
 * compares chosen points with values worked out by hand, and a last test scans whole curves for
 * their extremes. A curve left out of the list escapes the shared check.
 */
#include "platform/tween/Ease.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using platform::Ease;
using platform::EaseValue;

constexpr Ease AllEases[] = {
    Ease::Linear,     Ease::InQuad,   Ease::OutQuad,   Ease::InOutQuad,   Ease::InCubic,   Ease::OutCubic,
    Ease::InOutCubic, Ease::InSine,   Ease::OutSine,   Ease::InOutSine,   Ease::InBack,    Ease::OutBack,
    Ease::InOutBack,  Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, Ease::InElastic, Ease::OutElastic};

// Input outside 0 to 1 must give the end values: -3 counts as 0 and 7 as 1, so a caller that runs
// past the end still lands on it.
TEST(TweenEase, EveryCurveStartsAtZeroEndsAtOneAndClampsItsInput)
{
    for (Ease e : AllEases)
    {
        // Adds the enum's number to a failure message, which would otherwise not tell which curve
        // failed.
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_NEAR(EaseValue(e, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(EaseValue(e, 1.0f), 1.0f, 1e-6f);
        EXPECT_NEAR(EaseValue(e, -3.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(EaseValue(e, 7.0f), 1.0f, 1e-6f);
    }
}

// One point on one curve, compared within 1e-4.
struct Sample
{
    Ease ease;
    float t;
    float expected;
};

class TweenEaseSamples : public ::testing::TestWithParam<Sample>
{
};

TEST_P(TweenEaseSamples, MatchesTheCurve)
{
    const Sample s = GetParam();
    EXPECT_NEAR(EaseValue(s.ease, s.t), s.expected, 1e-4f);
}

// The sine and the cosine of 45 degrees, which the sine curves reach halfway.
const float Sqrt1_2 = std::sqrt(0.5f);

INSTANTIATE_TEST_SUITE_P(
    TweenCurves, TweenEaseSamples,
    ::testing::Values(Sample{Ease::Linear, 0.3f, 0.3f}, Sample{Ease::InQuad, 0.5f, 0.25f},
                      Sample{Ease::OutQuad, 0.5f, 0.75f}, Sample{Ease::InOutQuad, 0.25f, 0.125f},
                      Sample{Ease::InOutQuad, 0.75f, 0.875f}, Sample{Ease::InCubic, 0.5f, 0.125f},
                      Sample{Ease::OutCubic, 0.5f, 0.875f}, Sample{Ease::InOutCubic, 0.25f, 0.0625f},
                      Sample{Ease::InSine, 0.5f, 1.0f - Sqrt1_2}, Sample{Ease::OutSine, 0.5f, Sqrt1_2},
                      Sample{Ease::InOutSine, 0.5f, 0.5f}, Sample{Ease::InOutBack, 0.5f, 0.5f},
                      // Back: about 10 % past the ends; Bounce touches 1 at the end of its first fall.
                      Sample{Ease::InBack, 0.3f, 0.09f * (2.70158f * 0.3f - 1.70158f)},
                      Sample{Ease::OutBack, 0.7f, 1.0f + 0.09f * (2.70158f * -0.3f + 1.70158f)},
                      Sample{Ease::OutBounce, 1.0f / 2.75f, 1.0f}, Sample{Ease::OutBounce, 0.2f, 0.3025f},
                      Sample{Ease::InBounce, 0.8f, 1.0f - 0.3025f}, Sample{Ease::OutElastic, 0.075f, 1.0f}));

TEST(TweenEase, BackAndElasticOvershootWhileTheOthersStayInRange)
{
    // Starting from 0 is harmless, because the curves themselves pass through 0 and 1.
    float outBackMax = 0, outElasticMax = 0, inBackMin = 0;
    for (int i = 0; i <= 100; ++i)
    {
        float t = i / 100.0f;
        outBackMax = std::max(outBackMax, EaseValue(Ease::OutBack, t));
        outElasticMax = std::max(outElasticMax, EaseValue(Ease::OutElastic, t));
        inBackMin = std::min(inBackMin, EaseValue(Ease::InBack, t));
        for (Ease e : {Ease::InQuad, Ease::OutQuad, Ease::InOutCubic, Ease::OutSine, Ease::OutBounce})
        {
            // The small margin allows for float rounding at the ends of the range.
            EXPECT_GE(EaseValue(e, t), -1e-6f);
            EXPECT_LE(EaseValue(e, t), 1.0f + 1e-6f);
        }
    }
    EXPECT_NEAR(outBackMax, 1.1f, 0.01f);
    EXPECT_NEAR(inBackMin, -0.1f, 0.01f);
    EXPECT_GT(outElasticMax, 1.3f);
}
} // namespace
