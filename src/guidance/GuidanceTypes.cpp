#include "guidance/GuidanceTypes.hpp"

#include "characters/PlayerInflateController.hpp"
#include "guidance/Bildboard.hpp"
#include "guidance/DestroyAfterAnimation.hpp"
#include "guidance/OnboardingArrow.hpp"
#include "guidance/OnboardingController.hpp"
#include "park/TrampolineController.hpp"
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

    registry.AddComponent<OnboardingArrow>("OnboardingArrow")
        .Field("durationAnimOffset", &OnboardingArrow::durationAnimOffset)
        .Min(0);
    registry.AddComponent<OnboardingController>("OnboardingController")
        .Field("ArrowTemplate", &OnboardingController::ArrowTemplate)
        .Required()
        .Field("player", &OnboardingController::player)
        .Required()
        .Field("pump", &OnboardingController::pump)
        .Required()
        .Field("trampoline", &OnboardingController::trampoline)
        .Required();
}
