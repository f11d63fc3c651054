// The object store of the running game and the lifecycle it drives.
//
// The scene owns every object; an object owns its components. Walks over the per-hook lists
// survive objects being added or destroyed during the walk: new components wait for their
// onStarted, destroyed ones keep running until the end of the frame, when they are swept. The
// disable hooks the sweep runs may destroy, add or move anything: what is gone by its turn is
// passed over, and whatever hangs under a going object once the hooks are done goes with it.
//
// The data loader builds scenes and templates in a batch (BeginBatch / EndBatch): objects created
// inside it are dormant until EndBatch, which runs onCreated on every component of the batch and
// then onEnabled, or, when the batch is abandoned, deletes it without running a hook.
#pragma once

#include "common/Roster.hpp"
#include "platform/scene/Component.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Transform.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
class Engine;

class Scene
{
public:
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& GetEngine() const { return *engine_; }

    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Deferred to the end of the frame. Destroying an object destroys its descendants.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // The object's root hierarchy survives scene loads.
    void MarkPersistent(GameObject& object);

    // The first active object with this name, or null.
    GameObject* Find(std::string_view name) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // Calls fn(T&, Component&) for each component that is a T, in the order FindObjectsOfType
    // gives them, without building a list.
    template <class T, class Fn>
    void ForEachOfType(Fn fn, bool includeInactive = false) const;
    size_t ObjectCount() const { return objects_.size(); }
    // Objects active in the hierarchy, kept as they change (the debug overlay shows it each frame).
    size_t ActiveObjectCount() const { return activeObjects_; }
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }

    // Batches for the loader.
    void BeginBatch();
    // Returns the objects of the batch, in creation order.
    std::vector<GameObject*> EndBatch(bool commit);
    bool InBatch() const { return batchDepth_ > 0; }

    // The loop's passes, in the order the engine calls them.
    void RunStarts();
    void RunPhysicsStep();
    void RunFrame();
    void RunLateFrame();
    // Sweeps what was destroyed this frame; returns whether anything was.
    bool FlushDestroyed();
    // Destroys every object that is not persistent, at once, running onDisabled.
    void UnloadNonPersistent();
    // Destroys everything at once, running onDisabled (engine shutdown).
    void Clear();

    // Called by objects and components when a flag that decides liveness changed.
    void UpdateLive(Component& c);

private:
    friend class GameObject;

    // The components that are a given type, in scene order (object creation, then attach order):
    // built on the first lookup of the type, then kept as components come and go, so lookups by
    // type cost the matches, not the scene.
    struct TypeIndex
    {
        struct Item
        {
            Component* component;
            void* as; // the component as the indexed type
        };
        TypeId type;
        void* (*cast)(Component*);
        std::vector<Item> items;
    };
    template <class T>
    static void* CastTo(Component* c)
    {
        return GameObject::As<T>(c);
    }
    const TypeIndex& IndexOf(TypeId type, void* (*cast)(Component*)) const;
    void AddToIndex(TypeIndex& index, Component& c) const;

    void Register(Component& c);
    void Erase(const std::vector<GameObject*>& roots);
    void Unhook();

    Engine* engine_;
    size_t activeObjects_ = 0; // before the objects: they count themselves out as they go
    std::vector<std::unique_ptr<GameObject>> objects_;
    // Every component that overrides the hook, from its creation until it is swept.
    Roster<Component, &Component::frameHook_> frameHooks_;
    Roster<Component, &Component::physicsHook_> physicsHooks_;
    Roster<Component, &Component::lateHook_> lateHooks_;
    std::vector<Ref<Component>> startQueue_;
    // Asked to go this frame; each is marked destroyPending_ so it is queued once.
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<GameObject*> batch_;
    int batchDepth_ = 0;
    bool unhookNeeded_ = false;
    uint64_t nextObjectOrder_ = 0;
    uint64_t nextComponentOrder_ = 0;
    mutable std::vector<std::unique_ptr<TypeIndex>> indexes_;
};

template <class T, class Fn>
void Scene::ForEachOfType(Fn fn, bool includeInactive) const
{
    const TypeIndex& index = IndexOf(TypeIdOf<T>(), &CastTo<T>);
    // By index: fn may add components, which land in the index and are visited if they sort last.
    for (size_t i = 0; i < index.items.size(); ++i)
    {
        const TypeIndex::Item item = index.items[i];
        if (includeInactive || item.component->gameObject().ActiveInHierarchy())
            fn(*static_cast<T*>(item.as), *item.component);
    }
}

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const
{
    const TypeIndex& index = IndexOf(TypeIdOf<T>(), &CastTo<T>);
    for (const TypeIndex::Item& item : index.items)
        if (includeInactive || item.component->gameObject().ActiveInHierarchy())
            return static_cast<T*>(item.as);
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const
{
    std::vector<T*> out;
    ForEachOfType<T>([&](T& t, Component&) { out.push_back(&t); }, includeInactive);
    return out;
}

} // namespace platform
