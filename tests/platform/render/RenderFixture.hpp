// Small scenes for the render tests: an engine with a 540 x 960 screen and makers of cameras and
// meshes (SceneDrawTest), and the same with a GL renderer drawing offscreen through the desktop
// backend's hidden window (RenderTest; SDL's offscreen driver when there is no display). GL tests
// skip, saying why, when no GL context can be made.
//
// Set TP_RENDER_OUT to a directory to keep each GL test's frame there as a PNG.
#pragma once

#include "../EngineFixture.hpp"
#include "platform/backends/Backend.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/GLRenderer.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/ui/UISystem.hpp"

#include <cstdlib>
#include <memory>
#include <string>

namespace render_test
{
using namespace platform;

struct Rgb
{
    int r, g, b;
};

class SceneDrawTest : public testing_support::EngineTest
{
protected:
    SceneDrawTest() { engine.Input().SetScreenSize(540, 960); }

    Camera& MakeCamera(Vec3 position, Vec3 lookAt)
    {
        GameObject& o = Make("Camera");
        o.transform().SetPosition(position);
        o.transform().LookAt(lookAt);
        auto& cam = o.AddComponent<Camera>();
        cam.backgroundColor = Color(0.55f, 0.78f, 0.95f);
        return cam;
    }
    template <class R = MeshRenderer>
    R& MakeMesh(const std::string& name, const std::string& mesh, Vec3 position, Vec3 scale, Color color)
    {
        GameObject& o = Make(name);
        o.transform().SetPosition(position);
        o.transform().SetLocalScale(scale);
        auto& r = o.AddComponent<R>();
        r.SetMesh(mesh);
        r.material().SetColor(color);
        return r;
    }
};

class RenderTest : public SceneDrawTest
{
protected:
    void SetUp() override
    {
        backend = MakeSdlBackend();
        std::string error;
        if (!backend->Init(error))
            GTEST_SKIP() << "no video driver: " << error;
        WindowSettings window;
        window.visible = false;
        window.samples = 0;
        window.preferGLES = preferGLES;
        if (!backend->OpenWindow(window, error))
            GTEST_SKIP() << "no GL context: " << error;
        if (preferGLES && !backend->IsGLES())
            GTEST_SKIP() << "no OpenGL ES 3.0 context on the \"" << backend->DriverName() << "\" driver";
        RenderSettings settings;
        settings.gles = backend->IsGLES();
        renderer = std::make_unique<GLRenderer>(engine, settings);
        ASSERT_TRUE(renderer->Init(error)) << error;
        renderer->SetOffscreen(true);
        engine.AddSystem(renderer.get());
        engine.Input().SetScreenSize(540, 960);
    }
    void TearDown() override
    {
        renderer.reset();
        backend.reset();
    }

    // Draws a frame and reads it back; writes it under TP_RENDER_OUT when that is set.
    const ImageRgba& Shoot(const std::string& name)
    {
        Frames(1);
        EXPECT_TRUE(renderer->ReadPixels(frame));
        if (const char* dir = std::getenv("TP_RENDER_OUT"))
        {
            std::string error;
            EXPECT_TRUE(WritePng(std::string(dir) + "/" + name + ".png", frame, error)) << error;
        }
        return frame;
    }
    // The pixel at a screen point (origin bottom-left, as the camera and the UI count).
    Rgb At(Vec2 screen) const
    {
        const int x = std::clamp(int(screen.x), 0, frame.width - 1);
        const int y = std::clamp(frame.height - 1 - int(screen.y), 0, frame.height - 1);
        const uint8_t* p = frame.At(x, y);
        return {p[0], p[1], p[2]};
    }

    bool preferGLES = false; // set before SetUp: draw through an OpenGL ES 3.0 context
    std::unique_ptr<Backend> backend;
    std::unique_ptr<GLRenderer> renderer;
    ImageRgba frame;
};
} // namespace render_test
