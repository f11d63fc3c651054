#include "platform/render/ProceduralTexture.hpp"

#include "common/Math.hpp"

#include <cmath>

namespace platform
{
namespace
{
// Coverage of a pixel by a shape given as a signed distance in pixels (negative inside).
uint8_t Cover(float distance)
{
    return static_cast<uint8_t>(Clamp01(0.5f - distance) * 255.0f + 0.5f);
}

template <class F>
void Fill(ImageRgba& img, int w, int h, F alphaAt)
{
    img.width = w;
    img.height = h;
    img.pixels.assign(size_t(w) * size_t(h) * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.pixels[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] =
                alphaAt(float(x) + 0.5f, float(y) + 0.5f);
}
} // namespace

bool BuildProceduralTexture(std::string_view name, ImageRgba& out)
{
    out = ImageRgba{};
    if (name == "arrow")
    {
        // One chevron per texture width, its tip towards +u, clear of the edges so that it repeats cleanly.
        constexpr int w = 64, h = 64;
        Fill(out, w, h,
             [](float x, float y)
             {
                 const float v = std::fabs(y - h * 0.5f); // from the centre line
                 const float along = x - (w * 0.8f - v);  // 0 on the chevron's leading edge
                 const float d = std::fmax(along, -(along + w * 0.25f));
                 return Cover(std::fmax(d * 0.7071f, v - h * 0.4f));
             });
        return true;
    }
    if (name == "dashes")
    {
        constexpr int w = 64, h = 8;
        Fill(out, w, h, [](float x, float) { return Cover(std::fabs(x - w * 0.5f) - w * 0.3f); });
        return true;
    }
    if (name == "checker")
    {
        constexpr int w = 64, h = 64;
        out.width = w;
        out.height = h;
        out.pixels.resize(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const uint8_t g = ((x / 32) + (y / 32)) % 2 ? 200 : 235;
                uint8_t* p = &out.pixels[(size_t(y) * w + size_t(x)) * 4];
                p[0] = p[1] = p[2] = g;
                p[3] = 255;
            }
        return true;
    }
    if (name == "circle")
    {
        constexpr int s = 128;
        Fill(out, s, s,
             [](float x, float y)
             {
                 return Cover(std::sqrt((x - s * 0.5f) * (x - s * 0.5f) + (y - s * 0.5f) * (y - s * 0.5f)) -
                              s * 0.5f + 1.5f);
             });
        return true;
    }
    return false;
}
} // namespace platform
