// The browser backend: Emscripten's html5.h on the page's canvas "#canvas" with a WebGL 2
// context.
//
// The page sizes the canvas's drawing buffer to its CSS size times the device's pixel ratio;
// this backend reads that size each frame and sends a Resize when it changes. Browser events
// arrive between frames, through callbacks: they wait in a list and go to the input facility in
// PollEvents, so a frame sees them at the same point as on the desktop. Touches keep the
// browser's identifiers, shifted to start at 1 (the mouse is touch 0). Keys are read by their
// physical code ("KeyW"), as the desktop reads scancodes. Gamepads are sampled once a frame.
//
// The browser drives the frames (the app's main loop runs one per animation frame), so Present
// has nothing to wait for: the page shows the frame when the callback returns. A hidden page
// says so through Hidden(), and the loop holds the game still.
#include "platform/backends/Backend.hpp"

#include "platform/input/InputSystem.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace platform
{
namespace
{
constexpr const char* Canvas = "#canvas";

Key KeyFromCode(std::string_view code)
{
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (code[5] - '0'));
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F')
    {
        int n = 0;
        for (char c : code.substr(1))
        {
            if (c < '0' || c > '9')
                return Key::None;
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 12)
            return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
        return Key::None;
    }
    if (code == "ArrowUp")
        return Key::UpArrow;
    if (code == "ArrowDown")
        return Key::DownArrow;
    if (code == "ArrowLeft")
        return Key::LeftArrow;
    if (code == "ArrowRight")
        return Key::RightArrow;
    if (code == "Space")
        return Key::Space;
    if (code == "Escape")
        return Key::Escape;
    if (code == "Enter" || code == "NumpadEnter")
        return Key::Enter;
    return Key::None;
}

// The buttons of the Gamepad API's standard mapping, by index.
constexpr std::array<std::pair<int, GamepadButton>, 12> StandardButtons{{
    {0, GamepadButton::South},
    {1, GamepadButton::East},
    {2, GamepadButton::West},
    {3, GamepadButton::North},
    {4, GamepadButton::LeftShoulder},
    {5, GamepadButton::RightShoulder},
    {8, GamepadButton::Back},
    {9, GamepadButton::Start},
    {12, GamepadButton::DPadUp},
    {13, GamepadButton::DPadDown},
    {14, GamepadButton::DPadLeft},
    {15, GamepadButton::DPadRight},
}};

class WebBackend final : public Backend
{
public:
    bool Init(std::string&) override { return true; }
    std::string DriverName() const override { return "webgl2"; }
    bool HasDisplay() const override { return true; }

    bool OpenWindow(const WindowSettings& s, std::string& error) override
    {
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.majorVersion = 2;
        attrs.minorVersion = 0;
        attrs.antialias = s.samples > 0;
        attrs.alpha = false;
        attrs.depth = true;
        attrs.stencil = false;
        // Screenshots of the canvas (tests, the icon) read what was drawn after the frame.
        attrs.preserveDrawingBuffer = true;
        context_ = emscripten_webgl_create_context(Canvas, &attrs);
        if (context_ <= 0)
        {
            error = "this browser has no WebGL 2";
            return false;
        }
        emscripten_webgl_make_context_current(context_);

        emscripten_set_touchstart_callback(Canvas, this, false, &WebBackend::OnTouch);
        emscripten_set_touchmove_callback(Canvas, this, false, &WebBackend::OnTouch);
        emscripten_set_touchend_callback(Canvas, this, false, &WebBackend::OnTouch);
        emscripten_set_touchcancel_callback(Canvas, this, false, &WebBackend::OnTouch);
        emscripten_set_mousedown_callback(Canvas, this, false, &WebBackend::OnMouse);
        emscripten_set_mousemove_callback(Canvas, this, false, &WebBackend::OnMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, false, &WebBackend::OnMouse);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, false, &WebBackend::OnKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, false, &WebBackend::OnKey);
        emscripten_set_visibilitychange_callback(this, false, &WebBackend::OnVisibility);
        gamepads_ = emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS;
        return true;
    }

    bool IsGLES() const override { return true; }

    void DrawableSize(int& width, int& height) const override
    {
        if (emscripten_get_canvas_element_size(Canvas, &width, &height) != EMSCRIPTEN_RESULT_SUCCESS)
            width = height = 0;
    }

    void PollEvents(InputSystem& input) override
    {
        int w, h;
        DrawableSize(w, h);
        if (!sizeSent_)
        {
            input.SetScreenSize(w, h);
            sizeSent_ = true;
        }
        else if (w != width_ || h != height_)
            input.Push(InputEvent::Resize(w, h));
        width_ = w;
        height_ = h;
        for (InputEvent& e : pending_)
            input.Push(std::move(e));
        pending_.clear();
        PollGamepads(input);
    }

    bool QuitRequested() const override { return false; }
    bool Hidden() const override { return hidden_; }

    void SetFullscreen(bool on) override
    {
        if (on)
        {
            EmscriptenFullscreenStrategy strategy{};
            strategy.scaleMode = EMSCRIPTEN_FULLSCREEN_SCALE_STRETCH;
            strategy.canvasResolutionScaleMode = EMSCRIPTEN_FULLSCREEN_CANVAS_SCALE_HIDEF;
            strategy.filteringMode = EMSCRIPTEN_FULLSCREEN_FILTERING_DEFAULT;
            emscripten_request_fullscreen_strategy(Canvas, true, &strategy);
        }
        else
            emscripten_exit_fullscreen();
    }

    bool Fullscreen() const override
    {
        EmscriptenFullscreenChangeEvent status;
        return emscripten_get_fullscreen_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.isFullscreen;
    }

    // WebGL shows what was drawn when control returns to the browser.
    void Present() override {}

    bool HasVSync() const override { return true; }

    double Now() const override { return emscripten_performance_now() / 1000.0; }

private:
    // Page coordinates (CSS pixels from the canvas's top-left) to drawing-buffer pixels with the
    // origin at the bottom-left.
    Vec2 ToScreen(double cssX, double cssY) const
    {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(Canvas, &cssW, &cssH);
        int w, h;
        DrawableSize(w, h);
        const double sx = cssW > 0 ? w / cssW : 1.0;
        const double sy = cssH > 0 ? h / cssH : 1.0;
        return Vec2(float(cssX * sx), float(h - cssY * sy));
    }

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user)
    {
        auto* self = static_cast<WebBackend*>(user);
        for (int i = 0; i < e->numTouches; ++i)
        {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged)
                continue;
            const Vec2 p = self->ToScreen(double(t.targetX), double(t.targetY));
            const int id = int(t.identifier) + 1;
            switch (type)
            {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                self->pending_.push_back(InputEvent::PointerDown(p, id));
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                self->pending_.push_back(InputEvent::PointerMove(p, id));
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
                self->pending_.push_back(InputEvent::PointerUp(p, id));
                break;
            default:
                self->pending_.push_back(InputEvent::PointerCancel(p, id));
                break;
            }
        }
        // Handled: the browser makes no mouse events, scroll or zoom of these touches.
        return true;
    }

    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user)
    {
        auto* self = static_cast<WebBackend*>(user);
        if (type != EMSCRIPTEN_EVENT_MOUSEMOVE && e->button != 0)
            return false;
        const Vec2 p = self->ToScreen(double(e->targetX), double(e->targetY));
        switch (type)
        {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            self->mouseDown_ = true;
            self->pending_.push_back(InputEvent::PointerDown(p));
            break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            // Listened for on the document, so a drag released outside the canvas still ends.
            if (!self->mouseDown_)
                return false;
            self->mouseDown_ = false;
            self->pending_.push_back(InputEvent::PointerUp(p));
            break;
        default:
            self->pending_.push_back(InputEvent::PointerMove(p));
            break;
        }
        return true;
    }

    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user)
    {
        auto* self = static_cast<WebBackend*>(user);
        if (e->repeat)
            return true;
        const Key k = KeyFromCode(e->code);
        if (k == Key::None)
            return false; // the browser's own keys (reload, devtools) stay the browser's
        if (k == Key::F11 && type == EMSCRIPTEN_EVENT_KEYDOWN)
            self->SetFullscreen(!self->Fullscreen());
        self->pending_.push_back(type == EMSCRIPTEN_EVENT_KEYDOWN ? InputEvent::KeyDown(k)
                                                                  : InputEvent::KeyUp(k));
        return true;
    }

    static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user)
    {
        static_cast<WebBackend*>(user)->hidden_ = e->hidden;
        return false;
    }

    void PollGamepads(InputSystem& input)
    {
        if (!gamepads_ || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS)
            return;
        // The first connected pad steers, as on the desktop.
        EmscriptenGamepadEvent pad{};
        bool found = false;
        for (int i = 0, n = emscripten_get_num_gamepads(); i < n && !found; ++i)
            found = emscripten_get_gamepad_status(i, &pad) == EMSCRIPTEN_RESULT_SUCCESS && pad.connected;
        Vec2 stick;
        std::array<bool, StandardButtons.size()> held{};
        if (found)
        {
            if (pad.numAxes >= 2)
                stick = Vec2(float(pad.axis[0]), -float(pad.axis[1])); // the API's y grows downwards
            for (size_t b = 0; b < StandardButtons.size(); ++b)
                held[b] =
                    StandardButtons[b].first < pad.numButtons && pad.digitalButton[StandardButtons[b].first];
        }
        if (stick.x != stick_.x || stick.y != stick_.y)
        {
            stick_ = stick;
            input.Push(InputEvent::Stick(stick_));
        }
        for (size_t b = 0; b < held.size(); ++b)
            if (held[b] != held_[b])
            {
                held_[b] = held[b];
                input.Push(held[b] ? InputEvent::ButtonDown(StandardButtons[b].second)
                                   : InputEvent::ButtonUp(StandardButtons[b].second));
            }
    }

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    std::vector<InputEvent> pending_;
    std::array<bool, StandardButtons.size()> held_{};
    Vec2 stick_;
    int width_ = 0;
    int height_ = 0;
    bool sizeSent_ = false;
    bool gamepads_ = false;
    bool mouseDown_ = false;
    bool hidden_ = false;
};
} // namespace

std::unique_ptr<Backend> MakePlatformBackend()
{
    return std::make_unique<WebBackend>();
}
} // namespace platform
