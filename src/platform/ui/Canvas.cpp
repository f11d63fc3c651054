/*
 * Turns the screen's size into a scale factor and a size in canvas units, caches both, and writes
 * the scale and the screen's centre to the canvas's transform. ScaleFactor and Size measure on
 * first use and answer from the cache afterwards; Refresh brings it up to date, so a resize is
 * seen only once Refresh has run. World-space and nested canvases skip all this and take their
 * size from their RectTransform.
 */
#include "platform/ui/Canvas.hpp"

#include "platform/input/InputSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/ui/UISystem.hpp"

#include <algorithm>
#include <cmath>

namespace platform
{
bool Canvas::IsRootScreenSpace() const
{
    if (renderMode != CanvasRenderMode::ScreenSpace)
        return false;
    for (const Transform* t = transform().Parent(); t; t = t->Parent())
        if (t->gameObject().GetComponent<Canvas>())
            return false;
    return true;
}

void Canvas::Measure(float& scale, Vec2& size) const
{
    const Vec2 screen = GetEngine().Input().ScreenSize();
    // The floor of 1 keeps a zero or negative reference side out of the divisions below.
    const Vec2 ref(std::max(referenceResolution.x, 1.0f), std::max(referenceResolution.y, 1.0f));
    switch (screenMatch)
    {
    case CanvasScreenMatch::Expand:
        scale = std::min(screen.x / ref.x, screen.y / ref.y);
        break;
    case CanvasScreenMatch::Shrink:
        scale = std::max(screen.x / ref.x, screen.y / ref.y);
        break;
    default:
        // Blending logarithms lets opposite ratios cancel: a width ratio of 2 and a height ratio
        // of 0.5 at a match of 0.5 give 2^0 = 1, where a plain average would give 1.25.
        scale = std::exp2(
            Lerp(std::log2(screen.x / ref.x), std::log2(screen.y / ref.y), Clamp01(matchWidthOrHeight)));
        break;
    }
    size = screen / scale;
}

float Canvas::ScaleFactor() const
{
    if (!IsRootScreenSpace())
        return 1.0f;
    if (!measured_)
    {
        Measure(scale_, size_);
        measured_ = true;
    }
    return scale_;
}

Vec2 Canvas::Size() const
{
    if (!IsRootScreenSpace())
    {
        const RectTransform* rt = GetComponent<RectTransform>();
        return rt ? rt->Size() : Vec2();
    }
    // Called for its side effect: it fills size_ if nothing has been measured yet.
    ScaleFactor();
    return size_;
}

Rect Canvas::PixelRect() const
{
    if (!IsRootScreenSpace())
        return Rect();
    const Vec2 screen = GetEngine().Input().ScreenSize();
    return Rect(0, 0, screen.x, screen.y);
}

Canvas* Canvas::RootCanvas()
{
    Canvas* root = this;
    for (Transform* t = transform().Parent(); t; t = t->Parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>())
            root = c;
    return root;
}

void Canvas::Refresh()
{
    if (!IsRootScreenSpace())
        return;
    float scale;
    Vec2 size;
    Measure(scale, size);
    if (!measured_ || size != size_ || scale != scale_)
    {
        // Positions are captured while size_ still holds the old value and restored after the
        // callback stores the new one. A first measurement has no earlier size to hold them
        // against, and a change of scale alone leaves the layout in canvas units as it was.
        if (measured_ && size != size_)
            RectTransform::KeepAnchoredPositions(transform(), false,
                                                 [&]
                                                 {
                                                     scale_ = scale;
                                                     size_ = size;
                                                 });
        scale_ = scale;
        size_ = size;
        measured_ = true;
    }
    const Vec2 screen = GetEngine().Input().ScreenSize();
    Transform& t = transform();
    const Vec3 centre(screen.x * 0.5f, screen.y * 0.5f, 0);
    if (t.Position() != centre)
        t.SetPosition(centre);
    if (t.Rotation() != Quat::Identity())
        t.SetRotation(Quat::Identity());
    if (t.LocalScale() != Vec3(scale, scale, 1))
        t.SetLocalScale(Vec3(scale, scale, 1));
}

void Canvas::onEnabled()
{
    GetEngine().UI().Add(*this);
    Refresh();
}

void Canvas::onDisabled()
{
    GetEngine().UI().Remove(*this);
}
} // namespace platform
