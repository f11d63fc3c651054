// Reading a drawn frame the way a viewer looks at it: colours at screen points and the share of
// a rectangle that looks like something. Points count from the bottom-left, as the camera and
// the UI do.
#pragma once

#include "platform/backends/Backend.hpp"
#include "platform/render/ImageFile.hpp"
#include "platform/ui/RectTransform.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace frame_pixels
{
// Opens the window a screenshot test draws in (540 x 960 unless told): visible when there is a display
// (Xvfb), else SDL's offscreen one. Without a video driver or a GL context the test is skipped, or fails when
// TP_SCREENSHOT_DRIVER names the driver it must get (CI under Xvfb). The caller checks IsSkipped() and
// HasFatalFailure() afterwards.
inline void OpenWindow(std::unique_ptr<platform::Backend>& backend, bool& windowed, int width = 540,
                       int height = 960)
{
    std::string error;
    const char* wantDriver = std::getenv("TP_SCREENSHOT_DRIVER");
    if (wantDriver)
    {
        // Only that driver, so a failure says why instead of falling back. A loaded X server now
        // and then refuses one connection: a few tries tell that from a server that is not there.
        ::setenv("SDL_VIDEODRIVER", wantDriver, 1);
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            backend = platform::MakeSdlBackend();
            if (backend->Init(error))
                break;
            backend.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (!backend)
            FAIL() << "no " << wantDriver << " video driver: " << error;
        ASSERT_EQ(backend->DriverName(), wantDriver);
    }
    else
    {
        backend = platform::MakeSdlBackend();
        if (!backend->Init(error))
            GTEST_SKIP() << "no video driver: " << error;
    }
    windowed = backend->HasDisplay();
    platform::WindowSettings window;
    window.visible = windowed;
    window.width = width;
    window.height = height;
    window.resizable = false;
    window.vsync = false;
    window.samples = 0;
    if (!backend->OpenWindow(window, error))
    {
        if (wantDriver)
            FAIL() << "no GL context: " << error;
        GTEST_SKIP() << "no GL context: " << error;
    }
}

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

// WCAG's relative luminance of an sRGB colour and the contrast ratio of two (1 to 21).
inline float Luminance(Rgb c)
{
    auto channel = [](int v)
    {
        const float s = float(v) / 255.0f;
        return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}
inline float Contrast(Rgb a, Rgb b)
{
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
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
