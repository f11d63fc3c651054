/*
 * Passes one registry to each facility's own registration function in turn, so this code needs no
 * knowledge of the types themselves; a facility missing from the list gets nothing registered
 * through here.
 */
#include "platform/loop/RuntimeTypes.hpp"

#include "platform/animation/Animation.hpp"
#include "platform/assets/Registry.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/navigation/Navigation.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/ui/UISystem.hpp"

namespace platform
{
void RegisterRuntimeTypes(Registry& registry)
{
    RegisterPhysicsTypes(registry);
    RegisterAnimationTypes(registry);
    RegisterRenderTypes(registry);
    RegisterInputTypes(registry);
    RegisterUITypes(registry);
    RegisterCameraTypes(registry);
    RegisterNavigationTypes(registry);
}
} // namespace platform
