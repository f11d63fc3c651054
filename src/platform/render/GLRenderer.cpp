#include "platform/render/GLRenderer.hpp"

#include "platform/input/InputSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/RenderWorld.hpp"

#include <chrono>

namespace platform
{
GLRenderer::GLRenderer(Engine& engine, RenderSettings settings)
    : engine_(&engine), builder_(engine, std::move(settings.fontPath)), gl_(settings.gles, settings.samples)
{
    engine_->Rendering().AddViewer();
}

GLRenderer::~GLRenderer()
{
    SetDrawing(false);
    engine_->RemoveSystem(this);
}

void GLRenderer::SetDrawing(bool drawing)
{
    if (drawing != drawing_)
        drawing ? engine_->Rendering().AddViewer() : engine_->Rendering().RemoveViewer();
    drawing_ = drawing;
}

std::string GLRenderer::Description() const
{
    return gl_.Description();
}

bool GLRenderer::Init(std::string& error)
{
    if (!gl_.Init(error))
        return false;
    // The default font baked now, so that its cost is paid at start-up and a missing one said at
    // once. Its atlas goes up with the first frame that draws text: uploaded here, before any draw,
    // textures left the later frames of Level 1 measurably slower on llvmpipe.
    builder_.Assets().Font("");
    return true;
}

void GLRenderer::Render()
{
    // Read even on frames not drawn: a screenshot's script may turn the overlay on before its moment.
    if (engine_->Input().KeyPressedThisFrame(Key::F1))
        debugOverlay_ = !debugOverlay_;
    if (drawing_)
        DrawFrame();
}

void GLRenderer::DrawFrame()
{
    if (!gl_.Ready())
        return;
    const auto drawStart = std::chrono::steady_clock::now();
    RenderListOptions options;
    options.debugOverlay = debugOverlay_;
    options.pausedOverlay = pausedOverlay_;
    options.errorOverlay = errorOverlay_;
    options.drawMs = drawMs_;
    builder_.Build(list_, options);
    gl_.Draw(list_, builder_.Assets(), offscreen_);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - drawStart).count();
    drawMs_ = drawMs_ ? drawMs_ * 0.9 + ms * 0.1 : ms;
}

void GLRenderer::Finish()
{
    gl_.Finish();
}

bool GLRenderer::ReadPixels(ImageRgba& out)
{
    const InputSystem& input = engine_->Input();
    return gl_.ReadPixels(out, offscreen_, input.ScreenWidth(), input.ScreenHeight());
}
} // namespace platform
