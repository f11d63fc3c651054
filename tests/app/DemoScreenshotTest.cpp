// The framework demo drawn by the executable in an X window under Xvfb, the way a desktop player
// sees it: the frame shows the sky, the ground and the three coloured shapes where the scene puts
// them. Skips without xvfb-run or without a GL context.
#include "platform/render/ImageFile.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
struct Rgb
{
    int r, g, b;
};

// Share of the pixels in the rows [top, bottom) and columns [left, right) of `image` (counted
// from its top-left corner) for which `pred` holds.
template <class Pred>
float Share(const platform::ImageRgba& image, int left, int top, int right, int bottom, Pred pred)
{
    int hits = 0, all = 0;
    for (int y = top; y < bottom; y += 2)
        for (int x = left; x < right; x += 2)
        {
            const uint8_t* p = image.At(x, y);
            hits += pred(Rgb{p[0], p[1], p[2]});
            ++all;
        }
    return all ? float(hits) / float(all) : 0.0f;
}

TEST(DemoScreenshot, UnderXvfbTheFrameShowsTheDemosShapes)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = fs::temp_directory_path() / ("tp-demo-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // SDL's X11 video opens a D-Bus connection that the system library never frees.
    std::ofstream(dir / "lsan.supp") << "leak:libdbus-1.so\n";
    const fs::path png = dir / "demo.png";
    // An authority file of its own: xvfb-run then makes no temporary folder, whose removal at its
    // exit can fail under a parallel ctest and turn the game's exit code into 5.
    // At 1.5 s the timer has raised the red box once and not yet hidden the blue column.
    const std::string cmd = "LSAN_OPTIONS=suppressions=" + (dir / "lsan.supp").string() + " xvfb-run -a -f " +
                            (dir / "Xauthority").string() + " -s '-screen 0 640x1024x24' " +
                            std::string(TP_EXECUTABLE) + " --scene PrototypeDemo --screenshot " +
                            png.string() + " --at 1.5 --data-dir " + dir.string() + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 1)
    {
        fs::remove_all(dir);
        GTEST_SKIP() << "no GL context under Xvfb";
    }
    ASSERT_EQ(code, 0) << cmd;

    platform::ImageRgba frame;
    std::string error;
    ASSERT_TRUE(platform::ReadImage(png.string(), frame, error)) << error;
    fs::remove_all(dir);
    ASSERT_EQ(frame.width, 540);
    ASSERT_EQ(frame.height, 960);

    auto sky = [](Rgb c) { return c.b > 220 && c.g > 180 && c.r > 120 && c.r < 190; };
    auto grass = [](Rgb c) { return c.g > c.r + 25 && c.g > c.b + 40; };
    auto red = [](Rgb c) { return c.r > 170 && c.g < 120 && c.b < 110; };
    auto yellow = [](Rgb c) { return c.r > 170 && c.g > 150 && c.b < 110; };
    auto blue = [](Rgb c) { return c.b > 170 && c.r < 110 && c.g < 170; };

    // The camera's background above the horizon, the ground below it.
    EXPECT_GT(Share(frame, 0, 0, 540, 150, sky), 0.9f);
    EXPECT_GT(Share(frame, 0, 600, 540, 960, grass), 0.9f);
    // Left to right across the middle band: the box, the ball, the column, each in its third.
    EXPECT_GT(Share(frame, 0, 250, 180, 550, red), 0.05f);
    EXPECT_GT(Share(frame, 180, 250, 360, 550, yellow), 0.05f);
    EXPECT_GT(Share(frame, 360, 250, 540, 550, blue), 0.05f);
    EXPECT_LT(Share(frame, 360, 250, 540, 550, red), 0.005f);
    EXPECT_LT(Share(frame, 0, 250, 180, 550, blue), 0.005f);
}
} // namespace
