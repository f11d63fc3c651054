// The drawing side: turns what the scene holds into pixels with OpenGL 3.3 core (or ES 3.0),
// through libepoxy. The only file set of the runtime that calls GL.
//
// It is an engine system whose render pass (step 9 of the frame) draws, from the main camera:
//   1. the camera's background colour (a default sky when there is no camera: UI still draws);
//   2. every enabled, visible MeshRenderer and SkinnedMeshRenderer on an active object, with its
//      procedural mesh (ProceduralMesh.hpp), its material colour and texture (ProceduralTexture.hpp
//      or a picture under the assets root), and up to four blend-shape weights deforming it; lit
//      per vertex by a sun and a soft sky-and-ground ambient; opaque ones first, then blob shadows
//      under the meshes that cast them, then translucent ones (material alpha below 1, or a texture
//      with clear pixels) far to near. Meshes outside the view are skipped, and a mesh less than
//      about 24 pixels across on screen is drawn in its far version;
//   3. particles facing the camera, as soft dots or as flat paper flakes (ParticleLook), and
//      world-space canvases, depth-tested against the scene;
//   4. screen-space canvases on top, in the UI facility's draw order: images (a plain rectangle,
//      or a sprite) and texts (a distance-field atlas of the Text's font file under the assets
//      root, else DejaVu Sans Bold), each with its colour and its canvas groups' alpha; then a
//      ring and a knob for every held joystick that has no base image of its own.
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

#include "common/Math.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/ImageFile.hpp"

#include <memory>
#include <string>

namespace platform
{
struct RenderSettings
{
    bool gles = false;    // the context is OpenGL ES 3.0: shaders take the ES preamble
    int samples = 4;      // multisampling of the offscreen framebuffer; 0 for none
    std::string fontPath; // empty: DejaVu Sans Bold
};

struct RenderStats
{
    int drawCalls = 0;
    int meshes = 0; // mesh renderers drawn
    long triangles = 0;
    int uiQuads = 0;
};

class GLRenderer final : public EngineSystem
{
public:
    GLRenderer(Engine& engine, RenderSettings settings = {});
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Compiles the shaders and bakes the font. False, with a message, when GL refuses; a missing
    // font only costs the text (one warning).
    bool Init(std::string& error);

    void SetOffscreen(bool offscreen) { offscreen_ = offscreen; }
    bool Offscreen() const { return offscreen_; }
    // Off: the render pass draws nothing (a screenshot run skips the frames before its moment).
    void SetDrawing(bool drawing) { drawing_ = drawing; }
    bool Drawing() const { return drawing_; }
    // The debug overlay over the frame: the navigation mesh, every enabled collider as a wire box
    // (triggers yellow), and the frame time and object counts top left. F1 in a frame's input
    // turns it on and off.
    void SetDebugOverlay(bool on) { debugOverlay_ = on; }
    bool DebugOverlay() const { return debugOverlay_; }
    // A dimmed frame with "Paused" in the middle, for the window's pause.
    void SetPausedOverlay(bool on) { pausedOverlay_ = on; }
    bool PausedOverlay() const { return pausedOverlay_; }

    // Draws one frame now, as the render pass does.
    void DrawFrame();
    // The last frame drawn, top row first. In window mode it reads the window's back buffer,
    // so call it before the backend presents.
    bool ReadPixels(ImageRgba& out);

    // Waits until GL has finished every command given so far (benchmarks time whole frames).
    void Finish();

    const RenderStats& Stats() const { return stats_; }
    // "OpenGL 4.5 (Core Profile) Mesa 22.3.6 on llvmpipe (...)"
    std::string Description() const;

    void Render() override;

private:
    struct Impl;
    void DrawDebugOverlay(const Mat4* viewProj, int w, int h);
    void DrawPausedOverlay(int w, int h);

    std::unique_ptr<Impl> impl_;
    Engine* engine_;
    RenderStats stats_;
    bool offscreen_ = false;
    bool drawing_ = true;
    bool debugOverlay_ = false;
    bool pausedOverlay_ = false;
};
} // namespace platform
