// The desktop backend on SDL2.
//
// Keys are read by scancode, so WASD sits under the same fingers on every keyboard layout. Touch
// fingers get ids from 1 up (the mouse is touch 0) and SDL's mouse events synthesised from touches
// are dropped, or each tap would arrive twice.
#include "platform/backends/Backend.hpp"

#include "platform/input/InputSystem.hpp"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace platform
{
namespace
{
// Letters, 1 to 9 and F1 to F12 are contiguous runs in SDL's scancodes, so each is mapped by its
// offset from the start of the run: SDL_SCANCODE_D is 3 past A and gives Key::A + 3. This needs
// the same runs in Key to stay contiguous and in the same order. Keys without a mapping give
// Key::None, which Handle drops.
Key KeyFromScancode(SDL_Scancode s)
{
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
    switch (s)
    {
    // SDL puts the scancode of 0 after 9, not before 1, so the digit run above cannot cover it.
    case SDL_SCANCODE_0:
        return Key::Digit0;
    case SDL_SCANCODE_UP:
        return Key::UpArrow;
    case SDL_SCANCODE_DOWN:
        return Key::DownArrow;
    case SDL_SCANCODE_LEFT:
        return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT:
        return Key::RightArrow;
    case SDL_SCANCODE_SPACE:
        return Key::Space;
    case SDL_SCANCODE_ESCAPE:
        return Key::Escape;
    // The main Enter and the keypad's Enter become one key, so the game cannot tell them apart.
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return Key::Enter;
    default:
        return Key::None;
    }
}

// Translates by position, not by label: SDL's A is the bottom button, hence South. On false, for
// example for a stick click, `out` is left unwritten, so a caller must test the result before
// reading it.
bool ButtonFromSdl(Uint8 b, GamepadButton& out)
{
    switch (b)
    {
    case SDL_CONTROLLER_BUTTON_A:
        out = GamepadButton::South;
        return true;
    case SDL_CONTROLLER_BUTTON_B:
        out = GamepadButton::East;
        return true;
    case SDL_CONTROLLER_BUTTON_X:
        out = GamepadButton::West;
        return true;
    case SDL_CONTROLLER_BUTTON_Y:
        out = GamepadButton::North;
        return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        out = GamepadButton::LeftShoulder;
        return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        out = GamepadButton::RightShoulder;
        return true;
    case SDL_CONTROLLER_BUTTON_BACK:
        out = GamepadButton::Back;
        return true;
    case SDL_CONTROLLER_BUTTON_START:
        out = GamepadButton::Start;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        out = GamepadButton::DPadUp;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        out = GamepadButton::DPadDown;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        out = GamepadButton::DPadLeft;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        out = GamepadButton::DPadRight;
        return true;
    default:
        return false;
    }
}

// Keeps the GL driver (Mesa's DRI module) loaded once a context has used it. SDL lets the driver
// go with the last window, and the next window loads it again: slow for tests that open one
// each, and the driver's globals go with it, so leak checkers report what they held as lost.
void PinGLDriver()
{
#if defined(__linux__)
    // Walks the libraries loaded in this process. The driver is among them only once a context has
    // loaded it, so OpenWindow calls this after making its context current.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*)
        {
            // RTLD_NOLOAD makes dlopen succeed only for a library that is already loaded, and
            // RTLD_NODELETE then keeps it in memory however often it is closed. The returned
            // handle is not needed for that.
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero tells dl_iterate_phdr to go on to the next library, so every match is pinned.
            return 0;
        },
        nullptr);
#endif
}

// Owns the SDL window, its GL context and the opened controllers. Init must succeed before
// OpenWindow; after that PollEvents drains SDL's queue through Handle, which turns each event into
// InputEvents. The drawing and size methods check window_, so they do nothing or give zeros while
// there is no window.
class SdlBackend final : public Backend
{
public:
    ~SdlBackend() override
    {
        // Teardown runs against the order of creation: controllers and the context go before the
        // window, and the subsystems go last, since the handles are only valid while those run.
        for (SDL_GameController* c : controllers_)
            SDL_GameControllerClose(c);
        if (context_)
            SDL_GL_DeleteContext(context_);
        if (window_)
            SDL_DestroyWindow(window_);
        if (initialised_)
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }

    bool Init(std::string& error) override
    {
        // Without a Wayland socket, asking libwayland only prints a complaint about
        // XDG_RUNTIME_DIR before SDL moves on; SDL_VIDEODRIVER still overrides this order.
        if (!std::getenv("WAYLAND_DISPLAY"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,KMSDRM,offscreen");
        // Hints come before SDL_InitSubSystem because SDL reads some of them only while starting.
        // This one stops touches from also arriving as mouse events.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        // Without this hint SDL catches SIGINT and SIGTERM and turns them into SDL_QUIT; with it,
        // Ctrl+C keeps its usual effect on the process.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            error = std::string("SDL could not start its video: ") + SDL_GetError();
            return false;
        }
        initialised_ = true;
        // A machine without controllers still plays; only the gamepad is missing then.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
            gamepads_ = true;
        // Asks SDL which driver it really started, since the hint is only a list of candidates.
        // HasDisplay and the error text of OpenWindow rely on this name.
        const char* driver = SDL_GetCurrentVideoDriver();
        driver_ = driver ? driver : "";
        return true;
    }

    std::string DriverName() const override { return driver_; }
    // The dummy driver counts as no display as well, and so does a backend that has not been
    // initialised.
    bool HasDisplay() const override { return initialised_ && driver_ != "offscreen" && driver_ != "dummy"; }

    bool OpenWindow(const WindowSettings& s, std::string& error) override
    {
        if (!initialised_)
        {
            error = "the video driver is not started";
            return false;
        }
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (s.resizable)
            flags |= SDL_WINDOW_RESIZABLE;
        flags |= s.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;

        // Desktop core 3.3 and ES 3.0 in the order asked for, each with multisampling, then without.
        struct Attempt
        {
            bool es;
            int samples;
        };
        std::vector<Attempt> attempts;
        // With the default settings (4 samples, no preference for ES) the list becomes core with
        // 4, core with 0, ES with 4, ES with 0. Multisampling is thus given up before the
        // preferred API is.
        for (bool es : {s.preferGLES, !s.preferGLES})
        {
            if (s.samples > 0)
                attempts.push_back({es, s.samples});
            attempts.push_back({es, 0});
        }
        std::string last;
        for (const Attempt& a : attempts)
        {
            // GL attributes are global to SDL and outlive a failed attempt, so each attempt starts
            // again from the defaults.
            SDL_GL_ResetAttributes();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                                a.es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.es ? 0 : 3);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.samples > 0 ? 1 : 0);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.samples);
            // The window is made anew for each attempt because its pixel format, including the
            // multisampling, is chosen from the attributes at creation. They must therefore be set
            // first.
            window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       s.width, s.height, flags);
            if (!window_)
            {
                last = SDL_GetError();
                continue;
            }
            context_ = SDL_GL_CreateContext(window_);
            if (context_)
            {
                es_ = a.es;
                break;
            }
            // The message is copied before SDL_DestroyWindow, which could replace SDL's current
            // error. Only the last attempt's message reaches the caller.
            last = SDL_GetError();
            SDL_DestroyWindow(window_);
            // Clearing the pointer keeps the destructor from destroying this window again, and
            // leaves window_ and context_ both null if every attempt fails.
            window_ = nullptr;
        }
        if (!context_)
        {
            error = "no OpenGL 3.3 or OpenGL ES 3.0 context on the \"" + driver_ + "\" video driver: " + last;
            return false;
        }
        SDL_GL_MakeCurrent(window_, context_);
        PinGLDriver();
        // Adaptive vsync first: a late frame tears instead of waiting a whole refresh.
        if (s.vsync && SDL_GL_SetSwapInterval(-1) != 0)
            SDL_GL_SetSwapInterval(1);
        if (!s.vsync)
            SDL_GL_SetSwapInterval(0);
        // Makes the next PollEvents report the new window's size before it passes on any event.
        sizeSent_ = false;
        return true;
    }

    bool IsGLES() const override { return es_; }

    void DrawableSize(int& width, int& height) const override
    {
        // Zeros are the answer before a window exists, so callers that divide by the size must
        // check it.
        width = height = 0;
        if (window_)
            SDL_GL_GetDrawableSize(window_, &width, &height);
    }

    void PollEvents(InputSystem& input) override
    {
        // The first size is set directly instead of waiting for a resize event, so the input
        // facility knows the screen before the first pointer position arrives.
        if (window_ && !sizeSent_)
        {
            int w, h;
            DrawableSize(w, h);
            input.SetScreenSize(w, h);
            sizeSent_ = true;
        }
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Handle(e, input);
    }

    bool QuitRequested() const override { return quit_; }

    void SetFullscreen(bool on) override
    {
        // Desktop fullscreen covers the screen without changing its video mode. fullscreen_
        // follows only a successful switch, so the F11 toggle stays in step with the window.
        if (window_ && SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
            fullscreen_ = on;
    }
    bool Fullscreen() const override { return fullscreen_; }

    void Present() override
    {
        if (window_)
            SDL_GL_SwapWindow(window_);
    }

    // Adaptive vsync reports -1, so the test is for anything but 0. The real interval is read back
    // because a driver may refuse the one asked for.
    bool HasVSync() const override { return window_ && SDL_GL_GetSwapInterval() != 0; }

    double Now() const override
    {
        // Both values are converted before dividing; an integer division would drop the fraction
        // of a second.
        return static_cast<double>(SDL_GetPerformanceCounter()) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    }

    void Rumble(float low, float high, int milliseconds) override
    {
        // Scales 0..1 to SDL's 16-bit motor range and clamps first, as an out-of-range value would
        // not fit a Uint16: 0.5 gives 32767, and 1.7 gives 65535.
        auto motor = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
        // A controller without motors says so and is left alone.
        for (SDL_GameController* c : controllers_)
            SDL_GameControllerRumble(c, motor(low), motor(high),
                                     static_cast<Uint32>(std::max(milliseconds, 0)));
    }

private:
    // Window coordinates (y down, points) to screen pixels (y up, drawable pixels).
    Vec2 ToScreen(float x, float y) const
    {
        // On a high-density screen with a 540x960 window and a 1080x1920 framebuffer both scales
        // are 2, so the point (270, 240) becomes (540, 1920 - 480) = (540, 1440). A zero window
        // size falls back to a scale of 1 to avoid dividing by it.
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        DrawableSize(dw, dh);
        const float sx = ww > 0 ? float(dw) / float(ww) : 1.0f;
        const float sy = wh > 0 ? float(dh) / float(wh) : 1.0f;
        return Vec2(x * sx, float(dh) - y * sy);
    }

    // Gives a finger the same small id from touch to release: its slot in fingers_ plus 1. If
    // fingers A and B hold 1 and 2 and A lifts, the next finger gets 1 while B keeps 2.
    int FingerId(SDL_FingerID finger)
    {
        for (size_t i = 0; i < fingers_.size(); ++i)
            if (fingers_[i] == finger)
                return int(i) + 1;
        // Freed slots are reused before the list grows, so ids stay as low as the number of
        // fingers held at once allows.
        for (size_t i = 0; i < fingers_.size(); ++i)
            if (fingers_[i] == NoFinger)
            {
                fingers_[i] = finger;
                return int(i) + 1;
            }
        fingers_.push_back(finger);
        return int(fingers_.size());
    }

    void Handle(const SDL_Event& e, InputSystem& input)
    {
        switch (e.type)
        {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            // SIZE_CHANGED comes for resizes by the user and by the program alike, fullscreen
            // included. The size is read from the drawable because the event carries window units,
            // not pixels.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            {
                int w, h;
                DrawableSize(w, h);
                input.Push(InputEvent::Resize(w, h));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        {
            // A held key sends repeated key-down events; only the first press and the release go
            // on.
            if (e.key.repeat)
                break;
            const Key k = KeyFromScancode(e.key.keysym.scancode);
            if (k == Key::None)
                break;
            // The toggle happens here, and the key still goes to the input facility like any
            // other.
            if (k == Key::F11 && e.type == SDL_KEYDOWN)
                SetFullscreen(!fullscreen_);
            input.Push(e.type == SDL_KEYDOWN ? InputEvent::KeyDown(k) : InputEvent::KeyUp(k));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Only the left button acts as a pointer. The touch check backs up the hint set in
            // Init.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            input.Push(e.type == SDL_MOUSEBUTTONDOWN
                           ? InputEvent::PointerDown(ToScreen(float(e.button.x), float(e.button.y)))
                           : InputEvent::PointerUp(ToScreen(float(e.button.x), float(e.button.y))));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                input.Push(InputEvent::PointerMove(ToScreen(float(e.motion.x), float(e.motion.y))));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
        {
            int dw, dh;
            DrawableSize(dw, dh);
            // Finger positions are fractions of the window (0..1), so they scale by the drawable
            // size directly instead of going through ToScreen: (0.5, 0.25) on 1080x1920 gives
            // (540, 1440).
            const Vec2 p(e.tfinger.x * float(dw), float(dh) - e.tfinger.y * float(dh));
            const int id = FingerId(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN)
                input.Push(InputEvent::PointerDown(p, id));
            else if (e.type == SDL_FINGERMOTION)
                input.Push(InputEvent::PointerMove(p, id));
            else
            {
                input.Push(InputEvent::PointerUp(p, id));
                // The slot is emptied rather than erased, since erasing would shift the ids of the
                // fingers still down.
                fingers_[size_t(id - 1)] = NoFinger;
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device `which` is an index for SDL_GameControllerOpen; for a removed
            // one it is the instance id, which is why the two cases look it up differently.
            if (gamepads_)
                if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                    controllers_.push_back(c);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (size_t i = 0; i < controllers_.size(); ++i)
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controllers_[i])) == e.cdevice.which)
                {
                    SDL_GameControllerClose(controllers_[i]);
                    controllers_.erase(controllers_.begin() + long(i));
                    // A pad pulled out with its stick tilted sends no return to centre, so a
                    // centred stick is sent in its place.
                    input.Push(InputEvent::Stick(Vec2()));
                    break;
                }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            {
                // The axis runs from -32768 to 32767, so full left would come out slightly below
                // -1 without the limit.
                const float v = std::fmax(-1.0f, float(e.caxis.value) / 32767.0f);
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                    stick_.x = v;
                else
                    stick_.y = -v; // SDL's y grows downwards
                // Each SDL event carries one axis only; stick_ keeps the other, so both go out
                // together.
                input.Push(InputEvent::Stick(stick_));
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        {
            GamepadButton b;
            if (ButtonFromSdl(e.cbutton.button, b))
                input.Push(e.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::ButtonDown(b)
                                                              : InputEvent::ButtonUp(b));
            break;
        }
        default:
            break;
        }
    }

    // Marks a free slot in fingers_.
    static constexpr SDL_FingerID NoFinger = -1;

    // Set together by a successful OpenWindow.
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string driver_;
    std::vector<SDL_GameController*> controllers_;
    std::vector<SDL_FingerID> fingers_;
    Vec2 stick_;
    bool initialised_ = false;
    bool gamepads_ = false;
    bool es_ = false;
    bool quit_ = false;
    bool fullscreen_ = false;
    bool sizeSent_ = false;
};
} // namespace

std::unique_ptr<Backend> MakeSdlBackend()
{
    return std::make_unique<SdlBackend>();
}

// The build must compile either this definition or the browser's, as both define the same
// function.
std::unique_ptr<Backend> MakePlatformBackend()
{
    return MakeSdlBackend();
}
} // namespace platform
