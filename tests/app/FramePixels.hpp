// Reading a drawn frame the way a viewer looks at it: colours at screen points and the share of
// a rectangle that looks like something. Points count from the bottom-left, as the camera and
// the UI do.
#pragma once

#include "platform/render/ImageFile.hpp"
#include "platform/ui/RectTransform.hpp"

#include <algorithm>
#include <cstdlib>

namespace frame_pixels
{
struct Rgb
{
    int r, g, b;
};

inline bool Near(Rgb c, Rgb want, int tolerance)
{
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

inline Rgb At(const platform::ImageRgba& frame, int x, int y)
{
    x = std::clamp(x, 0, frame.width - 1);
    y = std::clamp(frame.height - 1 - y, 0, frame.height - 1);
    const uint8_t* p = frame.At(x, y);
    return {p[0], p[1], p[2]};
}

template <class Pred>
float Share(const platform::ImageRgba& frame, platform::Rect r, Pred pred, int step = 2)
{
    int hits = 0, all = 0;
    for (int y = int(r.y); y < int(r.y + r.height); y += step)
        for (int x = int(r.x); x < int(r.x + r.width); x += step)
        {
            hits += pred(At(frame, x, y));
            ++all;
        }
    return all ? float(hits) / float(all) : 0.0f;
}
} // namespace frame_pixels
