#include "platform/loop/RuntimeTypes.hpp"

#include "platform/assets/Registry.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/UISystem.hpp"

namespace platform
{
void RegisterRuntimeTypes(Registry& registry)
{
    RegisterInputTypes(registry);
    RegisterUITypes(registry);
    RegisterCameraTypes(registry);
}
} // namespace platform
