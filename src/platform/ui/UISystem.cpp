/*
 * Finds what lies under a pointer, turns presses into clicks or joystick drags, and lists the
 * graphics to draw. Raycasts and drawing both start from SortedRoots and skip subtrees through
 * Visible, so a hidden object is neither hit nor drawn. A button press stays in presses_ from
 * PointerDown to PointerUp or PointerCancel of the same touch id, while a held joystick is found
 * by the touch id it reports. Input refreshes the canvases, handles the frame's events in order
 * and updates the joysticks last.
 */
#include "platform/ui/UISystem.hpp"
#include "platform/audio/AudioSystem.hpp"

#include "platform/input/InputSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Scene.hpp"

#include <algorithm>

namespace platform
{
namespace
{
bool IsRaycastTarget(const GameObject& o)
{
    for (const auto& c : o.Components())
    {
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->Enabled() && g->raycastTarget)
            return true;
        // Only Enabled is asked, so a button that is not interactable still stops presses from
        // reaching what lies beneath it.
        if (auto* b = dynamic_cast<const Button*>(c.get()); b && b->Enabled())
            return true;
    }
    return false;
}

// Whether the walk goes into this object at all: active, not a switched-off inner canvas.
bool Visible(const GameObject& o, bool isRoot)
{
    if (!o.ActiveInHierarchy())
        return false;
    if (!isRoot)
        if (const Canvas* c = o.GetComponent<Canvas>(); c && !c->Enabled())
            return false;
    return true;
}

// Whether the walk leaves this subtree out of raycasts: a joystick's own visuals never block the
// presses that start it. A joystick on the canvas object itself keeps the canvas in, its
// background out.
bool JoystickVisual(const GameObject& o, bool isRoot, const UISystem::JoystickRoster& joysticks)
{
    if (!isRoot && o.GetComponent<Joystick>())
        return true;
    bool background = false;
    // The background need not be a child of its joystick, so the object is compared with the
    // background of each joystick in the roster.
    joysticks.ForEach(
        [&](const Joystick& j)
        {
            if (const RectTransform* bg = j.background.Get(); bg && &bg->gameObject() == &o)
                background = true;
        });
    return background;
}

// The topmost raycast target of the subtree at `p`: children before their parent, later
// siblings before earlier ones.
GameObject* HitIn(const Transform& t, Vec2 p, bool isRoot, const UISystem::JoystickRoster& joysticks)
{
    const GameObject& o = t.gameObject();
    // Returning here drops the whole subtree, which is how one group with blocksRaycasts off
    // covers its descendants too.
    if (!Visible(o, isRoot) || !CanvasGroup::Own(o).blocksRaycasts || JoystickVisual(o, isRoot, joysticks))
        return nullptr;
    const auto& children = t.Children();
    // The index is tested before it is decremented: three children are visited as 2, 1, 0, and
    // none at all is fine. Children come before the parent's rectangle test, so a child sticking
    // out of its parent can still be hit.
    for (size_t i = children.size(); i-- > 0;)
        if (GameObject* hit = HitIn(*children[i], p, false, joysticks))
            return hit;
    if (IsRaycastTarget(o))
        if (const RectTransform* rt = o.GetComponent<RectTransform>(); rt && rt->ContainsScreenPoint(p))
            return const_cast<GameObject*>(&o);
    return nullptr;
}

// How a held button's subtree is drawn: darker, and drawn in towards the button's middle.
constexpr float PressedShade = 0.8f;
constexpr float PressedSize = 0.94f;

// The centre means something only while `on` is set.
struct PressedLook
{
    bool on = false;
    Vec3 centre;
};

// Appends a parent before its children, so later items lie on top. `alpha` and `pressed` are
// passed by value: what one subtree changes reaches its descendants but not its siblings.
void DrawIn(const Transform& t, const Canvas& root, float alpha, PressedLook pressed, bool isRoot,
            std::vector<UIDrawItem>& out)
{
    const GameObject& o = t.gameObject();
    if (!Visible(o, isRoot))
        return;
    // Shrunk to a point (an icon scaled away): nothing below it covers a pixel.
    if (t.LocalScale() == Vec3::Zero())
        return;
    // Nested groups multiply: 0.5 inside 0.5 draws at 0.25.
    alpha *= CanvasGroup::Own(o).alpha;
    const RectTransform* rt = o.GetComponent<RectTransform>();
    // Once an outer button is pressed, `pressed.on` keeps its centre for everything below, so a
    // pressed button inside it is not shrunk a second time.
    if (const Button* b = o.GetComponent<Button>(); rt && b && !pressed.on && b->IsPressed() && b->Enabled())
    {
        // Corners 0 and 2 are opposite, so their midpoint is the rectangle's middle wherever the
        // pivot sits.
        const auto corners = rt->WorldCorners();
        pressed = {true, (corners[0] + corners[2]) * 0.5f};
    }
    // An object without a RectTransform draws nothing itself, but its children are still walked.
    if (rt)
        for (const auto& c : o.Components())
            if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->Enabled())
            {
                UIDrawItem item;
                item.graphic = g;
                item.canvas = &root;
                item.corners = rt->WorldCorners();
                // No area, no pixel; left in, it would still part the batches around it.
                if (Cross(item.corners[1] - item.corners[0], item.corners[3] - item.corners[0]).SqrLength() <=
                    0)
                    continue;
                item.color = g->color;
                item.color.a *= alpha;
                if (pressed.on)
                {
                    // With the centre at x = 100, a corner at 200 moves to 100 + 100 * 0.94 = 194.
                    for (Vec3& corner : item.corners)
                        corner = pressed.centre + (corner - pressed.centre) * PressedSize;
                    item.color.r *= PressedShade;
                    item.color.g *= PressedShade;
                    item.color.b *= PressedShade;
                }
                out.push_back(item);
            }
    for (const Transform* child : t.Children())
        DrawIn(*child, root, alpha, pressed, false, out);
}
} // namespace

UISystem::UISystem(Engine& engine) : engine_(&engine) {}

UISystem::~UISystem()
{
    canvases_.Clear();
    joysticks_.Clear();
}

void UISystem::Add(Canvas& c)
{
    canvases_.Add(c);
}

void UISystem::Remove(Canvas& c)
{
    canvases_.Remove(c);
}

void UISystem::Add(Joystick& j)
{
    joysticks_.Add(j);
}

void UISystem::Remove(Joystick& j)
{
    joysticks_.Remove(j);
}

// Refills the shared sorted_ buffer and returns a reference to it, so a caller must finish with
// the list before this runs again. The strict comparison leaves ties in roster order: orders 2, 0,
// 2 become 0, 2, 2 with the two equal canvases unswapped.
const std::vector<Canvas*>& UISystem::SortedRoots() const
{
    sorted_.clear();
    canvases_.ForEach(
        [&](Canvas& c)
        {
            // A nested canvas is reached by the walk from its root; listing it as well would draw
            // it twice.
            if (c.RootCanvas() == &c)
                sorted_.push_back(&c);
        });
    // Insertion sort: stable, and unlike std::stable_sort it needs no buffer; there are few canvases.
    for (size_t i = 1; i < sorted_.size(); ++i)
        for (size_t j = i; j > 0 && sorted_[j - 1]->sortingOrder > sorted_[j]->sortingOrder; --j)
            std::swap(sorted_[j - 1], sorted_[j]);
    return sorted_;
}

GameObject* UISystem::Raycast(Vec2 p) const
{
    const auto& roots = SortedRoots();
    for (size_t i = roots.size(); i-- > 0;)
        if (roots[i]->IsRootScreenSpace())
            if (GameObject* hit = HitIn(roots[i]->transform(), p, true, joysticks_))
                return hit;
    return nullptr;
}

Button* UISystem::ButtonAt(Vec2 p) const
{
    GameObject* hit = Raycast(p);
    // Climbs from the hit object, so a press on a label or icon inside a button counts for that
    // button. Disabled buttons are passed over.
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->Parent())
        if (Button* b = t->gameObject().GetComponent<Button>(); b && b->Enabled())
            return b;
    return nullptr;
}

bool UISystem::Click(Button& button)
{
    if (!button.IsInteractable())
        return false;
    // The cue is read before the listeners run, because a listener may destroy the button.
    if (!button.clickCue.empty())
        engine_->Audio().Play(button.clickCue);
    button.onClick.Invoke();
    return true;
}

GameObject* UISystem::FindByPath(const std::string& path) const
{
    const size_t slash = path.find('/');
    // For "Canvas/PanelStartGame/ButtonTapToStart" the slash is at 6: the scene looks up "Canvas"
    // and its transform the rest. Without a slash, npos as the length takes the whole string.
    GameObject* head = engine_->GetScene().Find(std::string_view(path).substr(0, slash));
    if (!head || slash == std::string::npos)
        return head;
    Transform* t = head->transform().Find(std::string_view(path).substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
}

void UISystem::RefreshLayout()
{
    canvases_.ForEach([](Canvas& c) { c.Refresh(); });
}

void UISystem::BuildDrawList(std::vector<UIDrawItem>& out) const
{
    out.clear();
    for (const Canvas* root : SortedRoots())
        DrawIn(root->transform(), *root, 1.0f, {}, true, out);
}

// The pointer leads into presses_ and holds only until the next push_back or erase.
UISystem::Press* UISystem::FindPress(int touchId)
{
    for (Press& p : presses_)
        if (p.touchId == touchId)
            return &p;
    return nullptr;
}

Joystick* UISystem::JoystickHolding(int touchId) const
{
    Joystick* holding = nullptr;
    joysticks_.ForEach(
        [&](Joystick& j)
        {
            if (!holding && j.TouchId() == touchId)
                holding = &j;
        });
    return holding;
}

void UISystem::PointerDown(int touchId, Vec2 p)
{
    // The input facility reads a second press of a held pointer as a move; so does the UI.
    if (FindPress(touchId) || JoystickHolding(touchId))
    {
        PointerMove(touchId, p);
        return;
    }
    if (GameObject* hit = Raycast(p))
    {
        for (Transform* t = &hit->transform(); t; t = t->Parent())
            if (Button* b = t->gameObject().GetComponent<Button>(); b && b->Enabled())
            {
                // The nearest enabled button ends the climb even when it refuses the press, so a
                // button further up does not get it instead.
                if (b->IsInteractable())
                {
                    presses_.push_back({touchId, Ref<Button>(b), p, false});
                    b->pressed_ = true;
                }
                break;
            }
        // Any hit uses up the press, even one with no button above it, so no joystick starts
        // underneath.
        return;
    }
    // The first joystick, in the order they were enabled, whose area holds the press takes it.
    bool taken = false;
    joysticks_.ForEach(
        [&](Joystick& j)
        {
            // A joystick already held is skipped, leaving a second finger free to start another
            // one whose area holds the point.
            if (!taken && !j.IsHeld() && j.AreaContains(p) &&
                CanvasGroup::Combined(j.gameObject()).interactable)
            {
                j.Begin(touchId, p);
                taken = true;
            }
        });
}

void UISystem::PointerMove(int touchId, Vec2 p)
{
    if (Press* press = FindPress(touchId); press && Distance(p, press->position) > clickSlop_)
    {
        // Straying is final: at a slop of 16, a press at x = 100 moved to 120 no longer clicks,
        // even if it comes back. It is marked before Release, which would otherwise count it as
        // still holding the button. The entry stays listed until the pointer goes up or is
        // cancelled.
        press->strayed = true;
        Release(*press);
    }
    if (Joystick* j = JoystickHolding(touchId))
        j->Drag(p);
}

void UISystem::PointerUp(int touchId, Vec2 p)
{
    if (Joystick* j = JoystickHolding(touchId))
    {
        // The release point counts as a last drag before the hold ends.
        j->Drag(p);
        j->End();
    }
    Press* found = FindPress(touchId);
    if (!found)
        return;
    // Copied because the erase invalidates `found`. The entry must be gone before Release looks
    // for other holders, and before a click listener runs.
    const Press press = *found;
    presses_.erase(presses_.begin() + (found - presses_.data()));
    Release(press);
    Button* b = press.button.Get();
    // The distance is checked again because a release can arrive without a move before it; exactly
    // the slop still clicks. The reference gives null if the button was destroyed meanwhile.
    if (!b || press.strayed || Distance(p, press.position) > clickSlop_ || ButtonAt(p) != b)
        return;
    Click(*b);
}

// Lets go of whatever the pointer held without a click and without a last drag.
void UISystem::PointerCancel(int touchId)
{
    if (Joystick* j = JoystickHolding(touchId))
        j->End();
    if (Press* found = FindPress(touchId))
    {
        const Press press = *found;
        presses_.erase(presses_.begin() + (found - presses_.data()));
        Release(press);
    }
}

void UISystem::Release(const Press& press)
{
    Button* b = press.button.Get();
    if (!b)
        return;
    // A second finger may still hold it (`press` itself is out of the list, or strayed).
    for (const Press& other : presses_)
        if (!other.strayed && other.button.Get() == b)
            return;
    b->pressed_ = false;
}

void UISystem::ClickByPath(const std::string& path)
{
    GameObject* o = FindByPath(path);
    // The Button must be on the named object itself; parents are not searched as they are in
    // ButtonAt.
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    if (!b)
        Log::Warning("Click on \"" + path + "\": no active object with a Button there");
    else if (!Click(*b))
        Log::Warning("Click on \"" + path + "\" refused: the button is not interactable");
}

void UISystem::Input()
{
    // Must come before the events, whose hit tests use the rectangles laid out here.
    RefreshLayout();
    InputSystem& input = engine_->Input();
    for (const InputEvent& e : input.FrameEvents())
        switch (e.type)
        {
        case InputEventType::PointerDown:
            PointerDown(e.touchId, e.position);
            break;
        case InputEventType::PointerMove:
            PointerMove(e.touchId, e.position);
            break;
        case InputEventType::PointerUp:
            PointerUp(e.touchId, e.position);
            break;
        case InputEventType::PointerCancel:
            PointerCancel(e.touchId);
            break;
        case InputEventType::Click:
            ClickByPath(e.target);
            break;
        default:
            break;
        }
    // Runs after the events so the axes take in this frame's last drag, and also on frames without
    // events.
    joysticks_.ForEach([&](Joystick& j) { j.Update(input); });
}
} // namespace platform
