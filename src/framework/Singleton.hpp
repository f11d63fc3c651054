// A component of which one instance exists and survives scene loads, found or created on first
// use through Instance().
//
//     class Audio : public Wren_Framework::Singleton<Audio> { ... };
//     if (Audio* audio = Audio::Instance()) audio->Play(...);
//
// Instance() hands out the registered instance; without one it registers the first active T in
// the scene, else creates an object named after T ("Audio") carrying a new T. A T whose creation
// hook finds another instance registered destroys its own object. Once the registered instance
// has been disabled (a shutdown, a scene object switched off), Instance() is null for the rest of
// the engine's life: nothing is looked up or created while the game winds down.
//
// The two static fields are kept per engine (see CurrentEngine.hpp): a new engine starts with
// none registered and nothing destroyed. Components of an engine that is not the current one are
// left alone by the hooks.
#pragma once

#include "common/Handle.hpp"
#include "framework/CurrentEngine.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"

#include <cstdint>
#include <string>
#include <typeinfo>

namespace Wren_Framework
{
namespace detail
{
// The unqualified C++ name of a type ("MB_Utilities" for Wren_Framework::MB_Utilities).
std::string ShortTypeName(const std::type_info& type);
} // namespace detail

template <class T>
class Singleton : public platform::Component
{
public:
    static T* Instance();

protected:
    void onCreated() override;
    void onDisabled() override;

    // Set once the registered instance has been disabled; from then on no instance is handed out.
    inline static bool isDestroyed = false;
    inline static Ref<T> instance;

private:
    static void FollowCurrentEngine();
    bool OfCurrentEngine() const { return &GetEngine() == CurrentEngine(); }

    inline static uint64_t engineSeen = 0;
};

template <class T>
void Singleton<T>::FollowCurrentEngine()
{
    if (EngineChanged(engineSeen))
    {
        isDestroyed = false;
        instance = nullptr;
    }
}

template <class T>
T* Singleton<T>::Instance()
{
    FollowCurrentEngine();
    if (isDestroyed)
        return nullptr;
    platform::Engine* engine = CurrentEngine();
    if (!engine)
        return nullptr;
    if (!instance)
    {
        for (const auto& object : engine->GetScene().Objects())
        {
            if (!object->ActiveInHierarchy() || object->IsDestroyPending())
                continue;
            if (T* found = object->template GetComponent<T>())
            {
                instance = found;
                break;
            }
        }
    }
    if (!instance)
    {
        platform::GameObject& host = engine->GetScene().CreateObject(detail::ShortTypeName(typeid(T)));
        // Its creation hook runs here and registers it.
        instance = &host.AddComponent<T>();
    }
    return instance.Get();
}

template <class T>
void Singleton<T>::onCreated()
{
    if (!OfCurrentEngine())
        return;
    FollowCurrentEngine();
    T* self = static_cast<T*>(this);
    // Instance() may have registered this component from the scene before this hook ran; it is
    // the instance then, not a second one.
    if (!instance || instance.Get() == self)
    {
        instance = self;
        GetScene().MarkPersistent(gameObject());
    }
    else
        GetScene().Destroy(&gameObject());
}

template <class T>
void Singleton<T>::onDisabled()
{
    if (!OfCurrentEngine())
        return;
    FollowCurrentEngine();
    // A duplicate on its way out must not take the registered instance's host away with it.
    if (instance.Get() == static_cast<T*>(this))
        isDestroyed = true;
}
} // namespace Wren_Framework
