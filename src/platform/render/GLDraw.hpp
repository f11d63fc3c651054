// The GL step of drawing a frame: uploads and draws a RenderList with OpenGL 3.3 core (or ES 3.0,
// which is WebGL 2's), through libepoxy. It knows the list, the meshes and the textures it names
// (RenderAssets) and nothing of the scene, so every backend with such a context draws the same
// way: the desktop window, the offscreen framebuffer of screenshots, the browser's canvas.
//
// Meshes are lit per vertex by a sun and a soft sky-and-ground ambient, deformed by up to four
// blend-shape weights, tinted by their colour and textured; flat vertices are drawn blended,
// through the camera or over the screen (RenderList.hpp gives the order). A mesh or texture is
// uploaded the first time a list names it.
//
// It needs its GL context current when it is constructed, initialised, drawing and destroyed.
#pragma once

#include "platform/render/ImageFile.hpp"

#include <memory>
#include <string>

namespace platform
{
class RenderAssets;
struct RenderList;

class GLDraw
{
public:
    // `gles`: the context is OpenGL ES 3.0 (shaders take its preamble). `samples`: multisampling
    // of the offscreen framebuffer, 0 for none.
    GLDraw(bool gles, int samples);
    ~GLDraw();
    GLDraw(const GLDraw&) = delete;
    GLDraw& operator=(const GLDraw&) = delete;

    // Compiles the shaders. False, with a message, when GL refuses.
    bool Init(std::string& error);
    bool Ready() const;

    // Draws into the window's framebuffer, or with `offscreen` into a framebuffer of the list's
    // size (made again when that changes).
    void Draw(const RenderList& list, const RenderAssets& assets, bool offscreen);
    // The last frame drawn, top row first: the offscreen framebuffer's, or the window's back
    // buffer of width x height (read it before the backend presents).
    bool ReadPixels(ImageRgba& out, bool offscreen, int width, int height);
    // Waits until GL has finished every command given so far.
    void Finish();
    // "OpenGL 4.5 (Core Profile) Mesa 22.3.6 on llvmpipe (...)"
    std::string Description() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace platform
