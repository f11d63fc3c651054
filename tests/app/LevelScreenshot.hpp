// A level played headless on the real assets, with a renderer that draws the frames a test looks
// at: into a window when there is a display (CI runs these again under Xvfb), else offscreen;
// skipped, saying why, without a GL context. TP_RENDER_OUT=DIR keeps the frames, named after the
// driver. The window is 540 x 960 unless a fixture asks for another size.
#pragma once

#include "../integration/LevelFixture.hpp"
#include "FramePixels.hpp"

#include "platform/backends/Backend.hpp"
#include "platform/render/GLRenderer.hpp"
#include "platform/ui/RectTransform.hpp"

#include <cstdlib>
#include <memory>
#include <string>

namespace level_test
{
class LevelScreenshot : public LevelTest
{
protected:
    explicit LevelScreenshot(int width = 540, int height = 960) : width_(width), height_(height) {}

    void SetUp() override
    {
        frame_pixels::OpenWindow(backend, windowed, width_, height_);
        if (IsSkipped() || HasFatalFailure())
            return;
        engine.Input().SetScreenSize(width_, height_);
        std::string error;
        RenderSettings rs;
        rs.gles = backend->IsGLES();
        renderer = std::make_unique<GLRenderer>(engine, rs);
        ASSERT_TRUE(renderer->Init(error)) << error;
        renderer->SetOffscreen(!windowed);
        renderer->SetDrawing(false);
        engine.AddSystem(renderer.get());
    }
    void TearDown() override
    {
        renderer.reset();
        backend.reset();
    }

    void Draw(const std::string& name)
    {
        renderer->DrawFrame();
        ASSERT_TRUE(renderer->ReadPixels(frame));
        ASSERT_EQ(frame.width, width_);
        ASSERT_EQ(frame.height, height_);
        if (const char* dir = std::getenv("TP_RENDER_OUT"))
        {
            std::string error;
            EXPECT_TRUE(
                WritePng(std::string(dir) + "/" + name + "-" + backend->DriverName() + ".png", frame, error))
                << error;
        }
    }
    Rect ScreenRectOf(const std::string& name)
    {
        return Named(name).gameObject().GetComponent<RectTransform>()->ScreenRect();
    }
    template <class Pred>
    float Share(Rect r, Pred pred, int step = 2) const
    {
        return frame_pixels::Share(frame, r, pred, step);
    }

    std::unique_ptr<Backend> backend;
    std::unique_ptr<GLRenderer> renderer;
    ImageRgba frame;
    bool windowed = false;

private:
    int width_, height_;
};
} // namespace level_test
