// The UI facility: canvases, rectangles, canvas groups, images, texts, buttons and the on-screen
// joystick, and the pass that turns pointer input into clicks.
//
// The UI pass runs in step 3 of the frame, right after the input pass, and in this order:
//   1. every enabled canvas follows the screen (Canvas::Refresh);
//   2. the input events of this frame, in the order they were fed: a press goes to the button
//      under the topmost raycast target at its point (Button.hpp), or, when no target lies
//      there, starts a joystick whose area holds the point; moves drag the joystick or mark a
//      press as strayed beyond the click slop; a release clicks the button it was pressed on
//      when it is still under the pointer and interactable, or lets the joystick go; a click by
//      object (InputEvent::Click, from input scripts) clicks that button through Click();
//   3. every enabled joystick works out its axes.
// Click listeners run inside the pass; they may change, hide or destroy any UI.
//
// Raycasts look at screen-space canvases only, the topmost canvas first (sortingOrder, then the
// order canvases were enabled), and in each one the hierarchy from the top down: later siblings
// over earlier ones, children over their parent. A raycast target is an enabled Graphic with
// raycastTarget set or an enabled Button, on an active object, under no canvas group that lets
// pointer input through (blocksRaycasts off), holding the point in its rectangle.
#pragma once

#include "common/Math.hpp"
#include "common/Roster.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Joystick.hpp"
#include "platform/ui/RectTransform.hpp"

#include <array>
#include <string>
#include <vector>

namespace platform
{
class GameObject;
class Registry;

// One graphic to draw, in draw order.
struct UIDrawItem
{
    const Graphic* graphic = nullptr;
    const Canvas* canvas = nullptr; // its root canvas
    // Bottom-left, top-left, top-right, bottom-right: screen pixels for a screen-space canvas,
    // world positions for a world-space one.
    std::array<Vec3, 4> corners;
    Color color; // the graphic's, alpha multiplied by its canvas groups'
};

class UISystem : public EngineSystem
{
public:
    static constexpr float DefaultClickSlop = 16.0f;

    using JoystickRoster = Roster<Joystick, &Joystick::uiSlot_>;

    explicit UISystem(Engine& engine);
    // Canvases and joysticks that outlive the facility must not reach back.
    ~UISystem() override;

    // How far, in screen pixels, a pointer may travel between press and release and still click.
    float ClickSlop() const { return clickSlop_; }
    void SetClickSlop(float pixels) { clickSlop_ = pixels; }

    // The topmost raycast target at a screen point, or null.
    GameObject* Raycast(Vec2 screenPoint) const;
    // The button a press at this point would go to (interactable or not), or null.
    Button* ButtonAt(Vec2 screenPoint) const;

    // Clicks a button by code, through the same checks as a tap: true when it was interactable
    // and its listeners ran. Nothing above it is asked: there is no pointer.
    bool Click(Button& button);
    // An object by name ("ButtonTapToStart", the first active one) or by path from a named
    // object ("Canvas/PanelStartGame/ButtonTapToStart"), or null.
    GameObject* FindByPath(const std::string& path) const;

    // The canvases follow the screen now, outside the pass (after a resize in a test).
    void RefreshLayout();
    // Every graphic to draw this frame, canvases in draw order.
    void BuildDrawList(std::vector<UIDrawItem>& out) const;
    // The enabled joysticks, in the order they were enabled (a renderer draws those without
    // images of their own).
    const JoystickRoster& Joysticks() const { return joysticks_; }

    void Input() override;

private:
    friend class Canvas;
    friend class Joystick;

    struct Press
    {
        int touchId = 0;
        Ref<Button> button;
        Vec2 position;
        bool strayed = false;
    };

    void Add(Canvas& c);
    void Remove(Canvas& c);
    void Add(Joystick& j);
    void Remove(Joystick& j);
    // Enabled root canvases, in draw order.
    const std::vector<Canvas*>& SortedRoots() const;
    void PointerDown(int touchId, Vec2 p);
    void PointerMove(int touchId, Vec2 p);
    void PointerUp(int touchId, Vec2 p);
    void PointerCancel(int touchId);
    void ClickByPath(const std::string& path);
    Press* FindPress(int touchId);
    // The press no longer holds its button down.
    void Release(const Press& press);
    Joystick* JoystickHolding(int touchId) const;

    Engine* engine_;
    float clickSlop_ = DefaultClickSlop;
    Roster<Canvas, &Canvas::uiSlot_> canvases_; // enabled, in the order they were enabled
    JoystickRoster joysticks_;
    std::vector<Press> presses_;
    mutable std::vector<Canvas*> sorted_;
};

// The UI types for data files: Canvas, RectTransform, CanvasGroup, Image, Text, Button, Joystick
// and their enums.
void RegisterUITypes(Registry& registry);
} // namespace platform
