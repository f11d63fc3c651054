// The object store of the running game and the lifecycle it drives.
//
// The scene owns every object; an object owns its components. Walks over the per-hook lists
// survive objects being added or destroyed during the walk: new components wait for their
// onStarted, destroyed ones keep running until the end of the frame, when they are swept.
//
// The data loader builds scenes and templates in a batch (BeginBatch / EndBatch): objects created
// inside it are dormant until EndBatch, which runs onCreated on every component of the batch and
// then onEnabled, or, when the batch is abandoned, deletes it without running a hook.
#pragma once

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
    size_t ObjectCount() const { return objects_.size(); }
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
    void Register(Component& c);
    void Erase(const std::vector<GameObject*>& roots);
    void Unhook();

    Engine* engine_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> frameHooks_, physicsHooks_, lateHooks_;
    std::vector<Ref<Component>> startQueue_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<GameObject*> batch_;
    int batchDepth_ = 0;
    bool unhookNeeded_ = false;
};

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const
{
    for (const auto& o : objects_)
    {
        if (!includeInactive && !o->ActiveInHierarchy())
            continue;
        if (T* t = o->GetComponent<T>())
            return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const
{
    std::vector<T*> out;
    for (const auto& o : objects_)
        if (includeInactive || o->ActiveInHierarchy())
            o->GetComponents<T>(out);
    return out;
}

} // namespace platform
