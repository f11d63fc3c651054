// The drawing side, as an engine system: its render pass (step 9 of the frame) builds the frame's
// render list without GL (RenderListBuilder.hpp: culling, far meshes, shadows, order, the UI draw
// list, the overlays) and hands it to the GL step (GLDraw.hpp), which only uploads and draws it.
// A missing mesh, texture or font is said once in the log; the rest of the frame still draws.
//
// The app registers it when it has a window; headless runs never make one, so the engine runs
// without GL. It needs the backend's GL context current when it is constructed, drawing, and
// destroyed.
//
// Offscreen mode draws into a framebuffer of the screen's size (InputSystem's screen size)
// instead of the window's: screenshots and tests read it back with ReadPixels, whatever the
// window is, or with no display at all.
#pragma once

#include "platform/loop/Engine.hpp"
#include "platform/render/GLDraw.hpp"
#include "platform/render/ImageFile.hpp"
#include "platform/render/RenderList.hpp"
#include "platform/render/RenderListBuilder.hpp"

#include <string>

namespace platform
{
struct RenderSettings
{
    bool gles = false;    // the context is OpenGL ES 3.0: shaders take the ES preamble
    int samples = 4;      // multisampling of the offscreen framebuffer; 0 for none
    std::string fontPath; // empty: DejaVu Sans Bold
};

class GLRenderer final : public EngineSystem
{
public:
    GLRenderer(Engine& engine, RenderSettings settings = {});
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Compiles the shaders and bakes the default font. False, with a message, when GL refuses; a
    // missing font only costs the text (one warning).
    bool Init(std::string& error);

    void SetOffscreen(bool offscreen) { offscreen_ = offscreen; }
    bool Offscreen() const { return offscreen_; }
    // Off: the render pass draws nothing (a screenshot run skips the frames before its moment).
    void SetDrawing(bool drawing);
    bool Drawing() const { return drawing_; }
    // The debug overlay over the frame: the navigation mesh, every enabled collider as a wire box
    // (triggers yellow), and the frame time and object counts top left. F1 in a frame's input
    // turns it on and off.
    void SetDebugOverlay(bool on) { debugOverlay_ = on; }
    bool DebugOverlay() const { return debugOverlay_; }
    // A dimmed frame with "Paused" in the middle, for the window's pause.
    void SetPausedOverlay(bool on) { pausedOverlay_ = on; }
    bool PausedOverlay() const { return pausedOverlay_; }
    // A dark frame with a panel in the middle that says the scene could not be loaded and why
    // (the loader's message, wrapped to the panel), for a load that fails in play; empty for none.
    void SetErrorOverlay(std::string message) { errorOverlay_ = std::move(message); }
    const std::string& ErrorOverlay() const { return errorOverlay_; }

    // Draws one frame now, as the render pass does.
    void DrawFrame();
    // The last frame drawn, top row first. In window mode it reads the window's back buffer,
    // so call it before the backend presents.
    bool ReadPixels(ImageRgba& out);

    // Waits until GL has finished every command given so far (benchmarks time whole frames).
    void Finish();

    const RenderStats& Stats() const { return list_.stats; }
    // The CPU time of drawing a frame (its render list and GL calls) in milliseconds, smoothed
    // over the last frames.
    double DrawMs() const { return drawMs_; }
    // The last frame's render list.
    const RenderList& List() const { return list_; }
    // "OpenGL 4.5 (Core Profile) Mesa 22.3.6 on llvmpipe (...)"
    std::string Description() const;

    void Render() override;

private:
    Engine* engine_;
    RenderListBuilder builder_;
    GLDraw gl_;
    RenderList list_;
    double drawMs_ = 0; // smoothed CPU time of a frame's drawing, for the debug overlay
    bool offscreen_ = false;
    bool drawing_ = true;
    bool debugOverlay_ = false;
    bool pausedOverlay_ = false;
    std::string errorOverlay_;
};
} // namespace platform
