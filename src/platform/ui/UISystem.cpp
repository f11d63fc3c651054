#include "platform/ui/UISystem.hpp"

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
bool JoystickVisual(const GameObject& o, bool isRoot, const std::vector<Joystick*>& joysticks)
{
    if (!isRoot && o.GetComponent<Joystick>())
        return true;
    for (const Joystick* j : joysticks)
        if (const RectTransform* bg = j->background.Get(); bg && &bg->gameObject() == &o)
            return true;
    return false;
}

// The topmost raycast target of the subtree at `p`: children before their parent, later
// siblings before earlier ones.
GameObject* HitIn(const Transform& t, Vec2 p, bool isRoot, const std::vector<Joystick*>& joysticks)
{
    const GameObject& o = t.gameObject();
    if (!Visible(o, isRoot) || !CanvasGroup::Own(o).blocksRaycasts || JoystickVisual(o, isRoot, joysticks))
        return nullptr;
    const auto& children = t.Children();
    for (size_t i = children.size(); i-- > 0;)
        if (GameObject* hit = HitIn(*children[i], p, false, joysticks))
            return hit;
    if (IsRaycastTarget(o))
        if (const RectTransform* rt = o.GetComponent<RectTransform>(); rt && rt->ContainsScreenPoint(p))
            return const_cast<GameObject*>(&o);
    return nullptr;
}

void DrawIn(const Transform& t, const Canvas& root, float alpha, bool isRoot, std::vector<UIDrawItem>& out)
{
    const GameObject& o = t.gameObject();
    if (!Visible(o, isRoot))
        return;
    alpha *= CanvasGroup::Own(o).alpha;
    if (const RectTransform* rt = o.GetComponent<RectTransform>())
        for (const auto& c : o.Components())
            if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->Enabled())
            {
                UIDrawItem item;
                item.graphic = g;
                item.canvas = &root;
                item.corners = rt->WorldCorners();
                item.color = g->color;
                item.color.a *= alpha;
                out.push_back(item);
            }
    for (const Transform* child : t.Children())
        DrawIn(*child, root, alpha, false, out);
}
} // namespace

UISystem::UISystem(Engine& engine) : engine_(&engine) {}

void UISystem::Add(Canvas& c)
{
    if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end())
        canvases_.push_back(&c);
}

void UISystem::Remove(Canvas& c)
{
    std::erase(canvases_, &c);
}

void UISystem::Add(Joystick& j)
{
    if (std::find(joysticks_.begin(), joysticks_.end(), &j) == joysticks_.end())
        joysticks_.push_back(&j);
}

void UISystem::Remove(Joystick& j)
{
    std::erase(joysticks_, &j);
}

const std::vector<Canvas*>& UISystem::SortedRoots() const
{
    sorted_.clear();
    for (Canvas* c : canvases_)
        if (c->RootCanvas() == c)
            sorted_.push_back(c);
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
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->Parent())
        if (Button* b = t->gameObject().GetComponent<Button>(); b && b->Enabled())
            return b;
    return nullptr;
}

bool UISystem::Click(Button& button)
{
    if (!button.IsInteractable())
        return false;
    button.onClick.Invoke();
    return true;
}

GameObject* UISystem::FindByPath(const std::string& path) const
{
    const size_t slash = path.find('/');
    GameObject* head = engine_->GetScene().Find(std::string_view(path).substr(0, slash));
    if (!head || slash == std::string::npos)
        return head;
    Transform* t = head->transform().Find(std::string_view(path).substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
}

void UISystem::RefreshLayout()
{
    for (size_t i = 0; i < canvases_.size(); ++i)
        canvases_[i]->Refresh();
}

void UISystem::BuildDrawList(std::vector<UIDrawItem>& out) const
{
    out.clear();
    for (const Canvas* root : SortedRoots())
        DrawIn(root->transform(), *root, 1.0f, true, out);
}

UISystem::Press* UISystem::FindPress(int touchId)
{
    for (Press& p : presses_)
        if (p.touchId == touchId)
            return &p;
    return nullptr;
}

Joystick* UISystem::JoystickHolding(int touchId) const
{
    for (Joystick* j : joysticks_)
        if (j->TouchId() == touchId)
            return j;
    return nullptr;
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
                if (b->IsInteractable())
                    presses_.push_back({touchId, Ref<Button>(b), p, false});
                break;
            }
        return;
    }
    for (size_t i = 0; i < joysticks_.size(); ++i)
    {
        Joystick* j = joysticks_[i];
        if (!j->IsHeld() && j->AreaContains(p) && CanvasGroup::Combined(j->gameObject()).interactable)
        {
            j->Begin(touchId, p);
            return;
        }
    }
}

void UISystem::PointerMove(int touchId, Vec2 p)
{
    if (Press* press = FindPress(touchId); press && Distance(p, press->position) > clickSlop_)
        press->strayed = true;
    if (Joystick* j = JoystickHolding(touchId))
        j->Drag(p);
}

void UISystem::PointerUp(int touchId, Vec2 p)
{
    if (Joystick* j = JoystickHolding(touchId))
    {
        j->Drag(p);
        j->End();
    }
    Press* found = FindPress(touchId);
    if (!found)
        return;
    Press press = *found;
    presses_.erase(presses_.begin() + (found - presses_.data()));
    Button* b = press.button.Get();
    if (!b || press.strayed || Distance(p, press.position) > clickSlop_ || ButtonAt(p) != b)
        return;
    Click(*b);
}

void UISystem::PointerCancel(int touchId)
{
    if (Joystick* j = JoystickHolding(touchId))
        j->End();
    if (Press* found = FindPress(touchId))
        presses_.erase(presses_.begin() + (found - presses_.data()));
}

void UISystem::ClickByPath(const std::string& path)
{
    GameObject* o = FindByPath(path);
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    if (!b)
        Log::Warning("Click on \"" + path + "\": no active object with a Button there");
    else if (!Click(*b))
        Log::Warning("Click on \"" + path + "\" refused: the button is not interactable");
}

void UISystem::Input()
{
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
    for (size_t i = 0; i < joysticks_.size(); ++i)
        joysticks_[i]->Update(input);
}
} // namespace platform
