// Easing curves: how a tween's progress (0 at its start, 1 at its end, linear in time) maps to
// the share of the way its value has gone. Every curve gives 0 at 0 and 1 at 1; the Back and
// Elastic curves overshoot on the way.
#pragma once

#include <cstdint>

namespace platform
{
enum class Ease : uint8_t
{
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    InElastic,
    OutElastic,
};

// The curve of every tween that names none: quick to react, soft to land, which suits the
// nudges of scale, offset and position that make up most of the game's tweens.
constexpr Ease DefaultEase = Ease::OutQuad;

// `t` is clamped to [0, 1].
float EaseValue(Ease ease, float t);
} // namespace platform
