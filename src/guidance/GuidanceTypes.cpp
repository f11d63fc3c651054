/*
 * Tells the registry which guidance components exist, which of their members can be set from data
 * and what values those may take. In the chained calls a rule such as Required or Range applies to
 * the field named just before it, so the order within a chain matters.
 */
#include "guidance/GuidanceTypes.hpp"

#include "characters/PlayerController.hpp"
#include "characters/PlayerInflateController.hpp"
#include "economy/UpgradeController.hpp"
#include "flow/GameController.hpp"
#include "guidance/Bildboard.hpp"
#include "guidance/DestroyAfterAnimation.hpp"
#include "guidance/OnboardingArrow.hpp"
#include "guidance/OnboardingController.hpp"
#include "guidance/PointerArrow/PointerArrow.hpp"
#include "guidance/PurchasePointers.hpp"
#include "park/TrampolineController.hpp"
#include "platform/assets/Registry.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"

#include <string>

void RegisterGuidanceTypes(platform::Registry& registry)
{
    // Has no fields to set: what it keeps is computed from the camera and its own transform at run
    // time.
    registry.AddComponent<SpringmoorCode::Bildboard>("Bildboard");
    // hashAnimation and animator are worked out on creation, so a file gives only the names.
    registry.AddComponent<DestroyAfterAnimation>("DestroyAfterAnimation")
        .Field("nameParameter", &DestroyAfterAnimation::nameParameter)
        .NonEmpty()
        .Field("nameAnimation", &DestroyAfterAnimation::nameAnimation)
        .NonEmpty();

    // The bound keeps negative offsets out.
    registry.AddComponent<OnboardingArrow>("OnboardingArrow")
        .Field("durationAnimOffset", &OnboardingArrow::durationAnimOffset)
        .Min(0);
    // Each reference here is marked Required, the arrow template as well as the scene objects, so
    // none may be left out.
    registry.AddComponent<OnboardingController>("OnboardingController")
        .Field("ArrowTemplate", &OnboardingController::ArrowTemplate)
        .Required()
        .Field("player", &OnboardingController::player)
        .Required()
        .Field("pump", &OnboardingController::pump)
        .Required()
        .Field("upgrade", &OnboardingController::upgrade)
        .Required()
        .Field("trampoline", &OnboardingController::trampoline)
        .Required();
    // The registered name is a separate string without the C++ namespace, so renaming the class
    // does not change it. Only smooth carries a rule, keeping it between 0 and 1; pointerImage may
    // be left unset.
    registry.AddComponent<PointerArrow::PointerIcon>("PointerIcon")
        .Field("pointerImage", &PointerArrow::PointerIcon::pointerImage)
        .Field("smooth", &PointerArrow::PointerIcon::smooth)
        .Range(0, 1);
    // The targets and the player come from Init at run time; the canvas is looked up on creation.
    registry.AddComponent<PointerArrow::PointerArrowController>("PointerArrowController")
        .Field("pointerTemplate", &PointerArrow::PointerArrowController::pointerTemplate)
        .Required()
        .Field("_camera", &PointerArrow::PointerArrowController::_camera)
        .Check(
            [](const PointerArrow::PointerArrowController& c) -> std::string
            {
                // The rule concerns a neighbouring component, not a field's value, so it needs a
                // check on the whole object. The returned text is the complaint, and an empty
                // string means the check passed.
                if (!c.gameObject().GetComponent<platform::Canvas>())
                    return "a PointerArrowController needs a Canvas on its object: the icons are its "
                           "children";
                return "";
            });
    // These fields carry no rules, so missing references and any maxPointers value pass
    // registration's checks.
    registry.AddComponent<PurchasePointers>("PurchasePointers")
        .Field("pointerArrowController", &PurchasePointers::pointerArrowController)
        .Field("gameController", &PurchasePointers::gameController)
        .Field("player", &PurchasePointers::player)
        .Field("maxPointers", &PurchasePointers::maxPointers);
}
