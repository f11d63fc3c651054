// The rectangle of a UI element, laid out inside its parent's rectangle.
//
// Each corner of the rectangle hangs on an anchor, a point of the parent's rectangle given as a
// fraction of it (anchorMin for the bottom-left corner, anchorMax for the top-right): equal
// anchors keep a fixed size (`sizeDelta`), spread anchors stretch with the parent (the size is
// the anchors' span plus `sizeDelta`). `pivot` is the point of the element's own rectangle, as a
// fraction of it, that sits at the transform's position, and the anchored position is where the
// pivot lies relative to the anchor reference point (the anchors' span lerped by the pivot).
//
// The object's Transform holds the result: its local x and y are the pivot's position in the
// parent's local space (units of the canvas, origin at the parent's pivot), so tweens, code and
// the scene hierarchy move UI elements the way they move anything else, and under a screen-space
// canvas an element's world position is its position on the screen in pixels. The anchored
// position is read back from the transform; what changes the layout keeps it: changing anchors,
// pivot or size, and the canvas following a new screen size, move every element whose anchored
// position would otherwise drift. In data, "anchoredPosition" places the element when it is
// created and the x and y of the object's "position" are replaced; z is kept.
//
// An element needs a parent with a rectangle (a RectTransform, or the object of a screen-space
// canvas); under anything else its anchors collapse onto the parent's origin.
#pragma once

#include "common/Math.hpp"
#include "platform/scene/Component.hpp"

#include <array>

namespace platform
{
class Registry;

struct Rect
{
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    static constexpr Rect MinMax(Vec2 mn, Vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }

    constexpr Vec2 Min() const { return {x, y}; }
    constexpr Vec2 Max() const { return {x + width, y + height}; }
    constexpr Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vec2 Size() const { return {width, height}; }
    // Edges included.
    constexpr bool Contains(Vec2 p) const
    {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
};

class RectTransform final : public Component
{
public:
    Vec2 AnchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vec2 v);
    Vec2 AnchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    Vec2 Pivot() const { return pivot_; }
    void SetPivot(Vec2 v);
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 v);
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 v);

    // The size in canvas units, through the parents.
    Vec2 Size() const;
    // The rectangle in local space, relative to the pivot.
    Rect LocalRect() const;
    // World corners: bottom-left, top-left, top-right, bottom-right (screen pixels under a
    // screen-space canvas).
    std::array<Vec3, 4> WorldCorners() const;
    // The screen-aligned box around the world corners' x and y.
    Rect ScreenRect() const;
    // Whether a point of the screen falls inside the rectangle, rotation and scale included; a
    // rectangle scaled to nothing contains nothing.
    bool ContainsScreenPoint(Vec2 p) const;

    // The rectangle a transform's children lay out in (its size and pivot): a screen-space root
    // canvas's, a RectTransform's, or none (a point at the origin) for anything else.
    static void ParentRectOf(const Transform* parent, Vec2& size, Vec2& pivot);
    // Runs `change`, then puts every placed RectTransform under `root` (and `root`'s own, if
    // asked) back at the anchored position it had before.
    template <class F>
    static void KeepAnchoredPositions(Transform& root, bool includeRoot, F&& change)
    {
        const size_t mark = CaptureAnchored(root, includeRoot);
        change();
        RestoreAnchored(mark);
    }

    void onCreated() override;

private:
    friend void RegisterUITypes(Registry& registry);

    // The anchor reference point in the parent's local space.
    Vec2 AnchorReference() const;
    void Place(Vec2 anchored);
    static size_t CaptureAnchored(Transform& root, bool includeRoot);
    static void RestoreAnchored(size_t mark);

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    // The design-time value, until the element is placed; the transform holds it from then on.
    Vec2 anchoredPosition_;
    bool placed_ = false;
};
} // namespace platform
