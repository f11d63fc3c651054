/*
 * Describes the visitor components to the registry: a name for each type, and a name, a member
 * pointer and limits for each field. A limit such as Required or Min belongs to the Field before
 * it, while Check is given the whole component and can compare two members. The field names are
 * plain strings, so renaming a C++ member does not change them.
 */
#include "visitors/VisitorTypes.hpp"

#include "park/TrampolineController.hpp"
#include "platform/animation/Animator.hpp"
#include "platform/assets/Registry.hpp"
#include "platform/scene/GameObject.hpp"
#include "visitors/CharacterMovement.hpp"
#include "visitors/VisitorAnimation.hpp"
#include "visitors/VisitorController.hpp"
#include "visitors/VisitorCreator.hpp"
#include "visitors/VisitorEmotion.hpp"
#include "visitors/VisitorLegsTrigger.hpp"

#include <string>

void RegisterVisitorTypes(platform::Registry& registry)
{
    registry.AddComponent<CharacterMovement>("CharacterMovement");

    // The queue's records and the timer are run-time state; the places start free.
    registry.AddComponent<VisitorCreator>("VisitorCreator")
        .Field("trampolines", &VisitorCreator::trampolines)
        .Required()
        .Field("spawnPosition", &VisitorCreator::spawnPosition)
        .Required()
        .Field("exitPosition", &VisitorCreator::exitPosition)
        .Required()
        .Field("visitorTemplate", &VisitorCreator::visitorTemplate)
        .Required()
        .Field("pointsQueue", &VisitorCreator::pointsQueue)
        .NonEmpty()
        .Field("spawnInterval", &VisitorCreator::spawnInterval)
        .Min(0)
        .Field("spawnAtStart", &VisitorCreator::spawnAtStart)
        .Min(0);

    // The companions and the flags are looked up or set at run time.
    registry.AddComponent<VisitorController>("VisitorController")
        .Field("settingsCharacter", &VisitorController::settingsCharacter)
        .Required()
        .Field("countJump", &VisitorController::countJump)
        .Min(1)
        .Field("skins", &VisitorController::skins)
        .Required()
        .NonEmpty()
        .Field("coinTemplate", &VisitorController::coinTemplate)
        .Required();
    // The trigger never looks its visitor up: onVolumeEnter drops the landing when this reference
    // is empty, so it has to be set in the data.
    registry.AddComponent<VisitorLegsTrigger>("VisitorLegsTrigger")
        .Field("visitorController", &VisitorLegsTrigger::visitorController)
        .Required();
    registry.AddComponent<VisitorAnimation>("VisitorAnimation");
    // A drawn wait of 0 would skip the loop in WaitTime, and each timer would react and start the
    // next without waiting a frame. That is why the lower bound must be above 0.
    registry.AddComponent<VisitorEmotion>("VisitorEmotion")
        .Field("animatorEmoji", &VisitorEmotion::animatorEmoji)
        .Required()
        .Field("minTimeAngry", &VisitorEmotion::minTimeAngry)
        .Field("maxTimeAngry", &VisitorEmotion::maxTimeAngry)
        .Check([](const VisitorEmotion& e) -> std::string
               { return e.minTimeAngry > 0 ? "" : "minTimeAngry must be above 0"; })
        .Check(
            [](const VisitorEmotion& e) -> std::string {
                // Equal bounds pass, as with the defaults 1 and 1.
                return e.maxTimeAngry >= e.minTimeAngry ? "" : "maxTimeAngry must not be below minTimeAngry";
            });
}
