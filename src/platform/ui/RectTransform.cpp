/*
 * Works out rectangles by recursing up the parents: a size comes from the parent's size, the
 * anchors and the size delta, until a root screen-space canvas or an object without a rectangle
 * ends the chain. Once an element is placed, its transform holds the result, and the anchored
 * position is derived back by subtracting the anchor reference. A layout change would therefore
 * shift that derived value, so the setters capture positions under the old layout, make the
 * change, and place the elements again under the new one.
 */
#include "platform/ui/RectTransform.hpp"

#include "platform/scene/GameObject.hpp"
#include "platform/ui/Canvas.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform
{
namespace
{
Vec2 Mul(Vec2 a, Vec2 b)
{
    return {a.x * b.x, a.y * b.y};
}

// Anchored positions held across a change of layout. A stack, so a change inside a change keeps
// its own entries; it only grows, so steady resizing allocates nothing.
std::vector<std::pair<RectTransform*, Vec2>>& Held()
{
    static std::vector<std::pair<RectTransform*, Vec2>> held;
    return held;
}

// Descends through objects without a RectTransform as well, and to full depth, because a stretched
// child passes its change of size on to its own children. Parents are listed before their
// children.
void Collect(Transform& t, std::vector<std::pair<RectTransform*, Vec2>>& out)
{
    for (Transform* child : t.Children())
    {
        if (auto* rt = child->gameObject().GetComponent<RectTransform>())
            out.emplace_back(rt, rt->AnchoredPosition());
        Collect(*child, out);
    }
}
} // namespace

void RectTransform::ParentRectOf(const Transform* parent, Vec2& size, Vec2& pivot)
{
    size = Vec2();
    pivot = Vec2();
    if (!parent)
        return;
    const GameObject& o = parent->gameObject();
    if (const Canvas* c = o.GetComponent<Canvas>(); c && c->IsRootScreenSpace())
    {
        size = c->Size();
        // The canvas's transform sits at the screen's centre, so its children measure from there,
        // whatever pivot its own RectTransform has.
        pivot = Vec2(0.5f, 0.5f);
    }
    else if (const RectTransform* rt = o.GetComponent<RectTransform>())
    {
        size = rt->Size();
        pivot = rt->pivot_;
    }
}

Vec2 RectTransform::Size() const
{
    if (const Canvas* c = GetComponent<Canvas>(); c && c->IsRootScreenSpace())
        return c->Size();
    Vec2 parentSize, parentPivot;
    ParentRectOf(transform().Parent(), parentSize, parentPivot);
    // In a parent 1000 x 500, anchors (0, 0) to (1, 0.5) with a size delta of (-20, 10) give 1000
    // - 20 = 980 by 250 + 10 = 260.
    return Mul(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect RectTransform::LocalRect() const
{
    Vec2 size = Size();
    Vec2 pivot = pivot_;
    if (const Canvas* c = GetComponent<Canvas>(); c && c->IsRootScreenSpace())
        pivot = Vec2(0.5f, 0.5f);
    Vec2 mn = -Mul(pivot, size);
    return Rect(mn.x, mn.y, size.x, size.y);
}

Vec2 RectTransform::AnchorReference() const
{
    Vec2 parentSize, parentPivot;
    ParentRectOf(transform().Parent(), parentSize, parentPivot);
    // Along x, a parent 1000 wide with pivot 0.5 starts at -500. Anchors 0.25 and 0.75 then lie at
    // -250 and 250, and an element pivot of 0 picks -250, a pivot of 0.5 picks 0.
    Vec2 parentMin = -Mul(parentPivot, parentSize);
    Vec2 lo = parentMin + Mul(anchorMin_, parentSize);
    Vec2 hi = parentMin + Mul(anchorMax_, parentSize);
    return lo + Mul(hi - lo, pivot_);
}

Vec2 RectTransform::AnchoredPosition() const
{
    // Before placement the transform does not yet reflect the layout, so the stored value is the
    // one to report.
    if (!placed_)
        return anchoredPosition_;
    Vec3 p = transform().LocalPosition();
    return Vec2(p.x, p.y) - AnchorReference();
}

void RectTransform::Place(Vec2 anchored)
{
    // Set before the early return, so a root canvas's own element counts as placed too.
    placed_ = true;
    anchoredPosition_ = anchored;
    // A screen-space canvas places its own object.
    if (const Canvas* c = GetComponent<Canvas>(); c && c->IsRootScreenSpace())
        return;
    Vec2 at = AnchorReference() + anchored;
    transform().SetLocalPosition(Vec3(at.x, at.y, transform().LocalPosition().z));
}

void RectTransform::SetAnchoredPosition(Vec2 v)
{
    Place(v);
}

void RectTransform::onCreated()
{
    // An element positioned by code before this call keeps that position.
    if (!placed_)
        Place(anchoredPosition_);
}

size_t RectTransform::CaptureAnchored(Transform& root, bool includeRoot)
{
    auto& held = Held();
    // The mark is the stack's height before this capture; RestoreAnchored needs it to find its own
    // entries and leave those of an enclosing change alone.
    const size_t mark = held.size();
    if (includeRoot)
        if (auto* rt = root.gameObject().GetComponent<RectTransform>())
            held.emplace_back(rt, rt->AnchoredPosition());
    Collect(root, held);
    return mark;
}

void RectTransform::RestoreAnchored(size_t mark)
{
    auto& held = Held();
    // Elements not yet placed are skipped: they still hold their design-time value, and onCreated
    // places them.
    for (size_t i = mark; i < held.size(); ++i)
        if (held[i].first->placed_)
            held[i].first->Place(held[i].second);
    held.resize(mark);
}

void RectTransform::SetAnchorMin(Vec2 v)
{
    KeepAnchoredPositions(transform(), true, [&] { anchorMin_ = v; });
}

void RectTransform::SetAnchorMax(Vec2 v)
{
    KeepAnchoredPositions(transform(), true, [&] { anchorMax_ = v; });
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max)
{
    KeepAnchoredPositions(transform(), true,
                          [&]
                          {
                              anchorMin_ = min;
                              anchorMax_ = max;
                          });
}

void RectTransform::SetPivot(Vec2 v)
{
    // What is held is the anchored position, not the visible place: with equal anchors and a width
    // of 100, going from pivot x 0 to 1 moves the rectangle 100 units left.
    KeepAnchoredPositions(transform(), true, [&] { pivot_ = v; });
}

void RectTransform::SetSizeDelta(Vec2 v)
{
    // The element itself is left out because its anchor reference depends on the parent's size,
    // the anchors and the pivot, not on its own size. Its children's references do depend on it.
    KeepAnchoredPositions(transform(), false, [&] { sizeDelta_ = v; });
}

std::array<Vec3, 4> RectTransform::WorldCorners() const
{
    Rect r = LocalRect();
    const Mat4& m = transform().LocalToWorld();
    return {m.MultiplyPoint(Vec3(r.x, r.y, 0)), m.MultiplyPoint(Vec3(r.x, r.y + r.height, 0)),
            m.MultiplyPoint(Vec3(r.x + r.width, r.y + r.height, 0)),
            m.MultiplyPoint(Vec3(r.x + r.width, r.y, 0))};
}

Rect RectTransform::ScreenRect() const
{
    auto c = WorldCorners();
    // Under rotation any corner can be the extreme one, so all four are folded into the box.
    Vec2 mn(c[0].x, c[0].y), mx = mn;
    for (const Vec3& p : c)
    {
        mn = Vec2(std::min(mn.x, p.x), std::min(mn.y, p.y));
        mx = Vec2(std::max(mx.x, p.x), std::max(mx.y, p.y));
    }
    return Rect::MinMax(mn, mx);
}

bool RectTransform::ContainsScreenPoint(Vec2 p) const
{
    Vec3 s = transform().LossyScale();
    // A scale this close to zero cannot be inverted for the test below.
    if (std::fabs(s.x) < 1e-9f || std::fabs(s.y) < 1e-9f)
        return false;
    const Transform& t = transform();
    // The point takes the element's own z, so that depth does not offset it from the element's
    // position.
    Vec3 local = t.InverseTransformPoint(Vec3(p.x, p.y, t.Position().z));
    return LocalRect().Contains(Vec2(local.x, local.y));
}
} // namespace platform
