/*
 * Turns linear progress into eased progress with closed formulas and no stored state. EaseValue
 * clamps t first, so the formulas can rely on 0 to 1. The bounce and elastic shapes are written
 * once as Out curves; their In forms are the same curve turned around, 1 - f(1 - t), and
 * InOutBounce joins two half-size copies at 0.5.
 */
#include "platform/tween/Ease.hpp"

#include "common/Math.hpp"

#include <cmath>

namespace platform
{
namespace
{
// How far the Back curves swing past their ends (about 10 %).
constexpr float BackSwing = 1.70158f;

float OutBounceCurve(float t)
{
    // Four parabolic hops, each lower than the last, landing on 1.
    constexpr float k = 7.5625f;
    constexpr float w = 2.75f;
    // k is w squared, so the first hop reaches k / (w * w) = 1 at t = 1 / w, about 0.364. The
    // second is centred on 1.5 / w with its low point at 0.75; half a unit of 1 / w to either side
    // adds 0.25, so it also meets its neighbours at 1.
    if (t < 1.0f / w)
        return k * t * t;
    if (t < 2.0f / w)
    {
        t -= 1.5f / w;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / w)
    {
        t -= 2.25f / w;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / w;
    return k * t * t + 0.984375f;
}

float OutElasticCurve(float t)
{
    // The ends are returned exactly because the formula misses 1: at t = 1 it gives 1 + 0.5 /
    // 1024, about 1.0005. Its highest overshoot comes early, about 1.35 near t = 0.15.
    if (t <= 0.0f || t >= 1.0f)
        return t <= 0.0f ? 0.0f : 1.0f;
    constexpr float period = 2.0f * Pi / 3.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * period) + 1.0f;
}
} // namespace

float EaseValue(Ease ease, float t)
{
    t = Clamp01(t);
    switch (ease)
    {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2.0f - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
    {
        float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    case Ease::InOutCubic:
    {
        if (t < 0.5f)
            return 4.0f * t * t * t;
        float u = 1.0f - t;
        return 1.0f - 4.0f * u * u * u;
    }
    case Ease::InSine:
        return 1.0f - std::cos(t * Pi * 0.5f);
    case Ease::OutSine:
        return std::sin(t * Pi * 0.5f);
    case Ease::InOutSine:
        return 0.5f * (1.0f - std::cos(t * Pi));
    case Ease::InBack:
        // Negative until t passes BackSwing / (BackSwing + 1), about 0.63, with the lowest point
        // near -0.1 at t = 0.42.
        return t * t * ((BackSwing + 1.0f) * t - BackSwing);
    case Ease::OutBack:
    {
        float u = t - 1.0f;
        return 1.0f + u * u * ((BackSwing + 1.0f) * u + BackSwing);
    }
    case Ease::InOutBack:
    {
        // The swing is widened so that each half overshoots as much as the one-sided curves.
        constexpr float s = BackSwing * 1.525f;
        if (t < 0.5f)
        {
            float u = 2.0f * t;
            return 0.5f * u * u * ((s + 1.0f) * u - s);
        }
        float u = 2.0f * t - 2.0f;
        return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
    }
    case Ease::InBounce:
        return 1.0f - OutBounceCurve(1.0f - t);
    case Ease::OutBounce:
        return OutBounceCurve(t);
    case Ease::InOutBounce:
        // At t = 0.25 the first half takes OutBounceCurve(0.5) = 0.765625 and gives 0.5 * (1 -
        // 0.765625), about 0.117. Both halves give 0.5 at the middle.
        return t < 0.5f ? 0.5f * (1.0f - OutBounceCurve(1.0f - 2.0f * t))
                        : 0.5f * (1.0f + OutBounceCurve(2.0f * t - 1.0f));
    case Ease::InElastic:
        return 1.0f - OutElasticCurve(1.0f - t);
    case Ease::OutElastic:
        return OutElasticCurve(t);
    }
    // Reached only by a value outside the enumerators, which is treated as linear.
    return t;
}
} // namespace platform
