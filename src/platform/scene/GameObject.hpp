// A named scene object: an active flag, a transform and the components attached to it.
//
// Objects are created and destroyed through their `Scene`, which owns them. Destruction is
// deferred to the end of the frame; until then the object keeps running.
#pragma once

#include "common/Handle.hpp"
#include "platform/scene/Component.hpp"
#include "platform/scene/ObjectPool.hpp"
#include "platform/scene/Transform.hpp"

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace platform
{
class Component;
class Scene;
class Engine;

class GameObject : public Trackable, public PooledAllocation
{
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& GetScene() const { return *scene_; }
    Engine& GetEngine() const;

    bool ActiveSelf() const { return activeSelf_; }
    // Active itself and every ancestor active.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Marked for destruction at the end of this frame.
    bool IsDestroyPending() const { return destroyPending_; }
    // Survives scene loads (applies to the whole root hierarchy).
    bool IsPersistent() const;

    // Adds a component; on a live object it runs onCreated and onEnabled at once.
    template <class T, class... Args>
    T& AddComponent(Args&&... args);

    // The first component that is a T (a class or an interface), or null.
    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    // This object first, then its descendants depth-first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // Every hook bit any component ever attached here has: an object without a bit has no
    // component to call for it, so a caller can pass it by without walking the components.
    uint32_t ComponentHooks() const { return componentHooks_; }
    // How many times, over the process, an object's hooks gained onVolumeStay: the physics world
    // lets overlaps nobody hears go quiet and wakes them only when this moves.
    static uint64_t StayHookGains() { return stayHookGains_; }

    // Takes ownership of a component built elsewhere (the data loader's factories); `hooks` is
    // the type's hook mask. Runs hooks like AddComponent.
    Component& AttachComponent(std::unique_ptr<Component> c, uint32_t hooks, const std::string* typeName);

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    void RefreshActiveInHierarchy(bool parentActive);
    template <class T>
    static T* As(Component* c);

    Scene* scene_;
    std::string name_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t componentHooks_ = 0;
    static inline uint64_t stayHookGains_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool persistent_ = false;
    uint64_t order_ = 0; // creation order over the scene
    // Set while the loader builds a batch: hooks wait until the whole batch is bound.
    bool dormant_ = false;
};

template <class T>
T* GameObject::As(Component* c)
{
    if (const ComponentKind* kind = c->Kind())
        return kind->Cast<T>(c);
    if constexpr (std::is_base_of_v<Component, T> && std::is_final_v<T>)
        return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}

template <class T>
T* GameObject::GetComponent() const
{
    for (const auto& c : components_)
        if (T* t = As<T>(c.get()))
            return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const
{
    for (const auto& c : components_)
        if (T* t = As<T>(c.get()))
            out.push_back(t);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const
{
    if (!includeInactive && !activeInHierarchy_)
        return nullptr;
    if (T* t = GetComponent<T>())
        return t;
    for (Transform* child : transform_.Children())
        if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive))
            return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const
{
    if (!includeInactive && !activeInHierarchy_)
        return;
    GetComponents<T>(out);
    for (Transform* child : transform_.Children())
        child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const
{
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (T* c = t->gameObject().GetComponent<T>())
            return c;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const
{
    return owner_->GetComponent<T>();
}

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args)
{
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    ComponentKind::Mark(ref);
    AttachComponent(std::move(c), Component::HookMaskOf<T>(), nullptr);
    return ref;
}
} // namespace platform
