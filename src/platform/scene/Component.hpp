// The base of every behaviour attached to a scene object.
//
// Lifecycle, as the runtime calls it:
//   onCreated   once, when the component first finds its object active in the hierarchy (at once
//               for an active object; deferred until activation otherwise). In a loaded scene or
//               an instantiated template every component runs onCreated before any runs
//               onEnabled, and all of them before any onStarted.
//   onEnabled   each time it becomes enabled and active in the hierarchy.
//   onStarted   once, at the start of the first frame in which it is enabled and active, before
//               its first onFrame or onPhysicsStep.
//   onFrame / onPhysicsStep / onLateFrame  while started, enabled and active.
//   onDisabled  each time it stops being enabled and active, and before it is destroyed.
//   onVolumeEnter / onVolumeStay / onVolumeExit  from the physics facility's trigger volumes.
//
// The loop calls onFrame, onPhysicsStep and onLateFrame only on component types that override
// them (the mask is computed at compile time when the component is added), so a component
// without a per-frame hook costs nothing per frame.
#pragma once

#include "common/Handle.hpp"
#include "platform/scene/ComponentKind.hpp"
#include "platform/scene/ObjectPool.hpp"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace platform
{
class Collider;
class Engine;
class GameObject;
class Routine;
class Scene;
class Transform;

enum HookBits : uint32_t
{
    HookFrame = 1u << 0,
    HookPhysicsStep = 1u << 1,
    HookLateFrame = 1u << 2,
    HookVolumeEnter = 1u << 3,
    HookVolumeStay = 1u << 4,
    HookVolumeExit = 1u << 5,
};

class Component : public Trackable, public PooledAllocation
{
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Scene& GetScene() const;
    // Kept beside the owner: hooks ask for the engine every frame, and the object's line
    // is seldom in cache when they do.
    Engine& GetEngine() const { return *engine_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not waiting for destruction.
    bool IsActiveAndEnabled() const { return live_; }
    bool IsStarted() const { return started_; }

    // The registered type name, or the C++ one for unregistered types.
    const std::string& TypeName() const;

    template <class T>
    T* GetComponent() const;

    // Runs the routine at once up to its first wait; the routine ends when this component is
    // destroyed.
    RoutineHandle StartRoutine(Routine routine);
    // Ends the routine before its next resumption; an ended or empty handle is left alone.
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // Hooks. Public so the runtime's facilities can call them; game code never does.
    virtual void onCreated() {}
    virtual void onStarted() {}
    virtual void onEnabled() {}
    virtual void onDisabled() {}
    virtual void onFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onLateFrame() {}
    virtual void onVolumeEnter(Collider& /*other*/) {}
    virtual void onVolumeStay(Collider& /*other*/) {}
    virtual void onVolumeExit(Collider& /*other*/) {}

    uint32_t HookMask() const { return hooks_; }
    // Null for a component attached without its concrete type known.
    const ComponentKind* Kind() const { return kind_; }

    // Which hooks a component type overrides, so the loop can skip the rest.
    template <class T>
    static constexpr uint32_t HookMaskOf()
    {
        uint32_t m = 0;
        if constexpr (!std::is_same_v<decltype(&T::onFrame), decltype(&Component::onFrame)>)
            m |= HookFrame;
        if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), decltype(&Component::onPhysicsStep)>)
            m |= HookPhysicsStep;
        if constexpr (!std::is_same_v<decltype(&T::onLateFrame), decltype(&Component::onLateFrame)>)
            m |= HookLateFrame;
        if constexpr (!std::is_same_v<decltype(&T::onVolumeEnter), decltype(&Component::onVolumeEnter)>)
            m |= HookVolumeEnter;
        if constexpr (!std::is_same_v<decltype(&T::onVolumeStay), decltype(&Component::onVolumeStay)>)
            m |= HookVolumeStay;
        if constexpr (!std::is_same_v<decltype(&T::onVolumeExit), decltype(&Component::onVolumeExit)>)
            m |= HookVolumeExit;
        return m;
    }

private:
    friend class GameObject;
    friend class Scene;
    friend class RoutineScheduler;
    friend class ComponentKind;

    GameObject* owner_ = nullptr;
    Engine* engine_ = nullptr;
    const ComponentKind* kind_ = nullptr;
    uint64_t order_ = 0; // attach order over the scene, for lookups in scene order
    const std::string* typeName_ = nullptr;
    uint32_t hooks_ = 0;
    bool enabled_ = true;
    bool created_ = false; // onCreated has run
    bool live_ = false;    // onEnabled has run more recently than onDisabled
    bool started_ = false; // onStarted has run
    bool startQueued_ = false;
    bool destroyPending_ = false; // in the scene's destroy queue
    bool dying_ = false;          // being swept: out of the hook lists
    // Places in the scene's hook rosters (-1: not in that one).
    int frameHook_ = -1;
    int physicsHook_ = -1;
    int lateHook_ = -1;
    RoutineHandle routineHead_; // the first of the routines this component hosts
};

template <class T>
void ComponentKind::Mark(T& component)
{
    static_assert(std::is_base_of_v<Component, T>);
    component.kind_ = &Of<T>();
}

template <class T>
T* ComponentKind::Cast(Component* c) const
{
    if constexpr (std::is_base_of_v<T, Component>)
        return c;
    else
    {
        if constexpr (std::is_base_of_v<Component, T> && std::is_final_v<T>)
            return id_ == TypeIdOf<T>() ? static_cast<T*>(c) : nullptr;
        const TypeId want = TypeIdOf<T>();
        for (const Answer& a : answers_)
            if (a.type == want)
                return a.is ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + a.offset) : nullptr;
        T* t = dynamic_cast<T*>(c);
        const std::ptrdiff_t offset =
            t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : 0;
        answers_.push_back({want, offset, t != nullptr});
        return t;
    }
}

} // namespace platform
