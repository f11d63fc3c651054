// A screen-space canvas on the default 540 x 960 screen (canvas scale 0.5, so the canvas is
// 1080 x 1920 units), helpers to build rectangles under it and to tap the screen.
#pragma once

#include "../EngineFixture.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/ui/UISystem.hpp"

namespace ui_test
{
using namespace platform;
using testing_support::Trace;

class UITest : public testing_support::EngineTest
{
protected:
    UITest() : canvasObject(&Make("Canvas")) { canvas = &canvasObject->AddComponent<Canvas>(); }

    InputSystem& input() { return engine.Input(); }
    UISystem& ui() { return engine.UI(); }

    // A rectangle under `parent` (the canvas by default), centred unless told otherwise.
    RectTransform& Rect(const std::string& name, Vec2 size, Vec2 position = {}, GameObject* parent = nullptr,
                        Vec2 anchorMin = {0.5f, 0.5f}, Vec2 anchorMax = {0.5f, 0.5f},
                        Vec2 pivot = {0.5f, 0.5f})
    {
        GameObject& o = Make(name, &(parent ? parent : canvasObject)->transform());
        auto& rt = o.AddComponent<RectTransform>();
        rt.SetAnchors(anchorMin, anchorMax);
        rt.SetPivot(pivot);
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(position);
        return rt;
    }
    // A full-screen rectangle (anchors stretched over the parent).
    RectTransform& Stretch(const std::string& name, GameObject* parent = nullptr)
    {
        return Rect(name, {}, {}, parent, {0, 0}, {1, 1});
    }
    // A button whose clicks count into `clicks[name]`.
    Button& MakeButton(const std::string& name, Vec2 size, Vec2 position = {}, GameObject* parent = nullptr)
    {
        RectTransform& rt = Rect(name, size, position, parent);
        rt.gameObject().AddComponent<Image>();
        auto& b = rt.gameObject().AddComponent<Button>();
        b.OnClick().AddListener([this, name] { Note("click " + name); });
        return b;
    }

    void Down(Vec2 p, int touch = 0) { input().Push(InputEvent::PointerDown(p, touch)); }
    void Move(Vec2 p, int touch = 0) { input().Push(InputEvent::PointerMove(p, touch)); }
    void Up(Vec2 p, int touch = 0) { input().Push(InputEvent::PointerUp(p, touch)); }
    // Press and release in one gap between frames, then one frame.
    void Tap(Vec2 p)
    {
        Down(p);
        Up(p);
        Frames(1);
    }

    GameObject* canvasObject;
    Canvas* canvas;
};
} // namespace ui_test
