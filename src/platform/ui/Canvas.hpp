// The root of a tree of UI elements.
//
// A screen-space canvas covers the screen and scales with it: its size in canvas units is the
// screen's size divided by the scale factor, and the scale factor compares the screen with the
// reference resolution (1080 x 1920 by default), by width, by height, or in between:
//
//     scale = 2 ^ lerp(log2(screenWidth / refWidth), log2(screenHeight / refHeight), matchWidthOrHeight)
//
// so matchWidthOrHeight 0 (the default) keeps the reference width across the screen whatever its
// height: a portrait layout keeps its horizontal arrangement on taller or shorter phones. That is
// screenMatch MatchWidthOrHeight; the other two modes look at both sides:
//
//     Expand   scale = min(screenWidth / refWidth, screenHeight / refHeight)
//     Shrink   scale = max(screenWidth / refWidth, screenHeight / refHeight)
//
// Expand keeps the whole reference rectangle on screen whatever the aspect: a layout made for a
// portrait phone still fits a landscape or ultrawide window, at the size its height allows, with
// the spare width left to the anchors. The
// canvas drives its own transform: position at the screen's centre, scale factor as local scale,
// no rotation, which makes world positions under it screen pixels. Keep such a canvas at the
// root of the scene (or under unscaled, unrotated parents).
//
// A world-space canvas is a label in the scene (a price over a zone): its rectangle is its
// RectTransform's, in world units, placed by its transform; it takes no pointer input.
//
// Canvases draw in sortingOrder (then in the order they were enabled), each tree in hierarchy
// order, later siblings on top. A canvas inside another canvas is an ordinary element of the
// outer one, and disabling it hides its subtree.
#pragma once

#include "common/Math.hpp"
#include "platform/scene/Component.hpp"
#include "platform/ui/RectTransform.hpp"

namespace platform
{
enum class CanvasRenderMode
{
    ScreenSpace,
    WorldSpace,
};

enum class CanvasScreenMatch
{
    MatchWidthOrHeight,
    Expand,
    Shrink,
};

class Canvas final : public Component
{
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
    int sortingOrder = 0;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;
    CanvasScreenMatch screenMatch = CanvasScreenMatch::MatchWidthOrHeight;

    // A screen-space canvas with no canvas above it.
    bool IsRootScreenSpace() const;
    // Canvas pixels per canvas unit (1 for world-space canvases).
    float ScaleFactor() const;
    // The canvas's size in canvas units (a world-space canvas's is its RectTransform's).
    Vec2 Size() const;
    // A screen-space canvas's rectangle on the screen: (0, 0, width, height).
    Rect PixelRect() const;
    // The outermost canvas at or above this one.
    Canvas* RootCanvas();

    // Follows the screen now: new size and scale, its transform, and the elements whose anchored
    // positions the new size would shift. The UI pass does this every frame.
    void Refresh();

    void onEnabled() override;
    void onDisabled() override;

private:
    friend class UISystem;

    void Measure(float& scale, Vec2& size) const;

    mutable bool measured_ = false;
    mutable float scale_ = 1;
    mutable Vec2 size_;
    int uiSlot_ = -1; // in the UI facility's roster
};
} // namespace platform
