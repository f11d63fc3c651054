/*
 * Keeps an object's active state and its component list in step with the scene. SetActive
 * recomputes activeInHierarchy_ from the parent's value and carries a change down the subtree,
 * adjusting the scene's activeObjects_ count at each object that flips. AttachComponent fills in a
 * component's back pointers before the scene sees it.
 */
#include "platform/scene/GameObject.hpp"

#include "platform/scene/Scene.hpp"

namespace platform
{
GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this)
{
    ++scene_->activeObjects_;
}

GameObject::~GameObject()
{
    if (activeInHierarchy_)
        --scene_->activeObjects_;
    // Components go first, newest first, while the object and its transform still stand.
    while (!components_.empty())
        components_.pop_back();
}

Engine& GameObject::GetEngine() const
{
    return scene_->GetEngine();
}

bool GameObject::IsPersistent() const
{
    const Transform* t = &transform_;
    while (t->Parent())
        t = t->Parent();
    return t->gameObject().persistent_;
}

void GameObject::SetActive(bool active)
{
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    transform_.TellLocalWatcher();
    const Transform* parent = transform_.Parent();
    RefreshActiveInHierarchy(parent ? parent->gameObject().ActiveInHierarchy() : true);
}

void GameObject::RefreshActiveInHierarchy(bool parentActive)
{
    bool now = parentActive && activeSelf_;
    // Descendants depend on this value alone, so an unchanged one ends the walk: under an object
    // switched off itself, toggling its parent changes nothing.
    if (now == activeInHierarchy_)
        return;
    activeInHierarchy_ = now;
    if (now)
        ++scene_->activeObjects_;
    else
        --scene_->activeObjects_;
    // Hooks may add components or children; walk by index.
    for (size_t i = 0; i < components_.size(); ++i)
        scene_->UpdateLive(*components_[i]);
    for (size_t i = 0; i < transform_.Children().size(); ++i)
        transform_.Children()[i]->gameObject().RefreshActiveInHierarchy(activeInHierarchy_);
}

Component& GameObject::AttachComponent(std::unique_ptr<Component> c, uint32_t hooks,
                                       const std::string* typeName)
{
    Component& ref = *c;
    ref.owner_ = this;
    ref.engine_ = &scene_->GetEngine();
    ref.hooks_ = hooks;
    // Tested before the merge below, or the bit would never look new. With hooks 17 and
    // componentHooks_ 1, 17 & ~1 & 16 is 16 and counts; attaching 17 again gives 0.
    if (hooks & ~componentHooks_ & HookVolumeStay)
        ++stayHookGains_;
    componentHooks_ |= hooks;
    ref.typeName_ = typeName;
    components_.push_back(std::move(c));
    scene_->Register(ref);
    if (!dormant_)
        scene_->UpdateLive(ref);
    return ref;
}
} // namespace platform
