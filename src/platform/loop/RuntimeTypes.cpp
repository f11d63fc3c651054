#include "platform/loop/RuntimeTypes.hpp"

#include "platform/assets/Registry.hpp"
#include "platform/navigation/Navigation.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/ui/CanvasGroup.hpp"

namespace platform
{
void RegisterRuntimeTypes(Registry& registry)
{
    RegisterPhysicsTypes(registry);
    RegisterNavigationTypes(registry);
    registry.AddComponent<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Range(0, 1)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}
} // namespace platform
