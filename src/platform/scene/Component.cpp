/*
 * Passes a component's requests on to its owner, its scene and the engine's routine scheduler. The
 * owner and engine pointers stay null until GameObject::AttachComponent sets them, so transform,
 * GetScene and the routine calls need an attached component. SetEnabled stores its flag before
 * telling the scene.
 */
#include "platform/scene/Component.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/routines/RoutineScheduler.hpp"
#include "platform/scene/Scene.hpp"

#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <typeindex>

namespace platform
{
Component::~Component()
{
    // An unattached component has a null engine_, so owner_ is tested before GetEngine
    // dereferences it.
    if (owner_ && routineHead_)
        GetEngine().Routines().StopAll(*this);
}

Transform& Component::transform() const
{
    return owner_->transform();
}

Scene& Component::GetScene() const
{
    return owner_->GetScene();
}

void Component::SetEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    if (owner_ && !owner_->dormant_)
        owner_->GetScene().UpdateLive(*this);
}

const std::string& Component::TypeName() const
{
    if (typeName_)
        return *typeName_;
    // Unregistered types (tests, runtime internals): the demangled C++ name, made once per type.
    static std::map<std::type_index, std::string> names;
    // Map nodes keep their address when other types are added, so the returned reference stays
    // valid.
    auto [it, inserted] = names.try_emplace(std::type_index(typeid(*this)));
    if (inserted)
    {
        int status = 0;
        char* d = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
        it->second = (status == 0 && d) ? d : typeid(*this).name();
        std::free(d);
    }
    return it->second;
}

RoutineHandle Component::StartRoutine(Routine routine)
{
    return GetEngine().Routines().Start(std::move(routine), *this);
}

void Component::StopRoutine(RoutineHandle& handle)
{
    GetEngine().Routines().Stop(handle);
    handle = {};
}

void Component::StopAllRoutines()
{
    GetEngine().Routines().StopAll(*this);
}
} // namespace platform
