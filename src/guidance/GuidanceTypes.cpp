#include "guidance/GuidanceTypes.hpp"

#include "guidance/Bildboard.hpp"
#include "guidance/DestroyAfterAnimation.hpp"
#include "platform/assets/Registry.hpp"

void RegisterGuidanceTypes(platform::Registry& registry)
{
    registry.AddComponent<SpringmoorCode::Bildboard>("Bildboard");
    // hashAnimation and animator are worked out on creation, so a file gives only the names.
    registry.AddComponent<DestroyAfterAnimation>("DestroyAfterAnimation")
        .Field("nameParameter", &DestroyAfterAnimation::nameParameter)
        .NonEmpty()
        .Field("nameAnimation", &DestroyAfterAnimation::nameAnimation)
        .NonEmpty();
}
