// The platform under the game: a window with a GL context, the clock, and the input devices.
//
// One file per platform implements this interface (SdlBackend.cpp for desktops, WebBackend.cpp
// for browsers); the renderer and the game see nothing else of it.
//
// Life of a backend:
//   Init        picks the video driver. A backend that found no display still initialises (SDL
//               falls back to its offscreen driver, which renders through EGL into memory), and
//               says so through HasDisplay(): the interactive game refuses to run there, while
//               screenshots and render tests use it as it is.
//   OpenWindow  creates the window and makes its GL context current on this thread. The context
//               is OpenGL 3.3 core on desktops, or OpenGL ES 3.0 where only that exists; the
//               renderer asks IsGLES() to pick its shader preamble.
//   PollEvents  once per frame, before the frame: input goes to the input facility as
//               InputEvents (screen pixels, origin bottom-left), resizes as Resize events, and a
//               close request is kept for QuitRequested().
//   Present     shows the frame drawn into the window's framebuffer (a browser shows it when
//               the animation frame's callback returns).
#pragma once

#include <memory>
#include <string>

namespace platform
{
class InputSystem;

struct WindowSettings
{
    std::string title = "Trampoline Park";
    int width = 540; // portrait, 9:16
    int height = 960;
    bool resizable = true;
    bool vsync = true;
    // A hidden window still has a working context: screenshots and tests draw offscreen.
    bool visible = true;
    // Multisampling of the window's framebuffer; 0 for none.
    int samples = 4;
    // Ask for OpenGL ES 3.0 first (what phones and browsers have), desktop GL only if it fails.
    bool preferGLES = false;
};

class Backend
{
public:
    virtual ~Backend() = default;

    // False, with a message, when the platform has no video at all.
    virtual bool Init(std::string& error) = 0;
    // The video driver in use ("x11", "wayland", "offscreen", ...); empty before Init.
    virtual std::string DriverName() const = 0;
    // Whether what is drawn can be seen: false on an offscreen driver.
    virtual bool HasDisplay() const = 0;

    // False, with a message, when the window or its GL context cannot be made.
    virtual bool OpenWindow(const WindowSettings& settings, std::string& error) = 0;
    virtual bool IsGLES() const = 0;
    // The framebuffer's size in pixels (larger than the window's on high-density screens).
    virtual void DrawableSize(int& width, int& height) const = 0;

    // Feeds what happened since the last call to `input`. The first call after OpenWindow also
    // sets the screen size.
    virtual void PollEvents(InputSystem& input) = 0;
    // The window was closed (or the platform asked the program to end).
    virtual bool QuitRequested() const = 0;
    // Nobody can see the game now (a browser's hidden tab, a locked phone): it should hold still,
    // and may be ended without another frame.
    virtual bool Hidden() const { return false; }

    virtual void SetFullscreen(bool on) = 0;
    virtual bool Fullscreen() const = 0;

    virtual void Present() = 0;
    // Whether Present waits for the display's refresh (false under Xvfb and where vsync is off):
    // the caller paces its frames itself then.
    virtual bool HasVSync() const = 0;
    // Seconds from an arbitrary start, never going back.
    virtual double Now() const = 0;

    // Shakes the game controllers that can (low- and high-frequency motors, 0..1); nothing where
    // none can.
    virtual void Rumble(float /*low*/, float /*high*/, int /*milliseconds*/) {}
};

// The desktop backend: SDL2 (window, GL context, keyboard, mouse, touch, game controllers).
std::unique_ptr<Backend> MakeSdlBackend();

// The backend of this build: SDL2 on desktops; in the WebAssembly build, the browser's page
// (html5.h, a WebGL 2 canvas, touch, mouse, keyboard and the Gamepad API; WebBackend.cpp).
std::unique_ptr<Backend> MakePlatformBackend();
} // namespace platform
