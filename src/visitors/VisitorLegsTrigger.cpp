/*
 * Passes a landing on only when the entered collider's own object carries a TrampolineTrigger and
 * both the trampoline and the visitor can be reached; other contacts are ignored.
 */
#include "visitors/VisitorLegsTrigger.hpp"

#include "park/TrampolineController.hpp"
#include "park/TrampolineTrigger.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/scene/GameObject.hpp"
#include "visitors/VisitorController.hpp"

void VisitorLegsTrigger::onVolumeEnter(platform::Collider& other)
{
    TrampolineTrigger* landing = other.gameObject().GetComponent<TrampolineTrigger>();
    if (!landing)
        return;
    TrampolineController* trampoline = landing->Trampoline();
    VisitorController* visitor = visitorController.Get();
    if (trampoline && visitor)
        visitor->startJumpingTrigger(*trampoline);
}
