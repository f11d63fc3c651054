/*
 * Describes the character classes to the registry, so that data files can fill their fields. Each
 * entry binds the name used in data to a class or member and adds limits on the values, so
 * renaming a string here breaks the files that use it. A limit applies to the Field before it in
 * the chain; a new field must not come between the two. The fields every character shares are
 * registered once on the base class, and PlayerController takes them over through Base.
 */
#include "characters/CharacterTypes.hpp"

#include "characters/BaseCharacterController.hpp"
#include "characters/CharacterAnimation.hpp"
#include "characters/CoinTrigger.hpp"
#include "characters/DustController.hpp"
#include "characters/Floor.hpp"
#include "characters/PlayerController.hpp"
#include "characters/PlayerInflateController.hpp"
#include "characters/PlayerMovement.hpp"
#include "characters/SettingsCharacter.hpp"
#include "platform/assets/Registry.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/ui/Joystick.hpp"

#include <string>

void RegisterCharacterTypes(platform::Registry& registry)
{
    registry.AddAsset<SettingsCharacter>("SettingsCharacter")
        .Field("speed", &SettingsCharacter::speed)
        .Min(0)
        .Field("speedTurn", &SettingsCharacter::speedTurn)
        .Min(0)
        .Field("currentSpeed", &SettingsCharacter::currentSpeed)
        .Min(0);

    // Shared by the player and the workers.
    registry.AddBase<BaseCharacterController>("BaseCharacterController")
        .Field("settingsCharacter", &BaseCharacterController::settingsCharacter)
        .Required();
    registry.AddComponent<PlayerController>("PlayerController")
        .Base<BaseCharacterController>()
        .Field("joystick", &PlayerController::joystick)
        .Required()
        .Field("cameraController", &PlayerController::cameraController)
        .Required();
    registry.AddComponent<PlayerMovement>("PlayerMovement");
    // Has no fields to set, because onCreated looks up the animator itself.
    registry.AddComponent<CharacterAnimation>("CharacterAnimation");

    using BlendShapeInflate = PlayerInflateController::BlendShapeInflate;
    // The record does not know its mesh, so index can be checked only from below here, while count
    // is bounded on both sides.
    registry.AddRecord<BlendShapeInflate>("BlendShapeInflate")
        .Field("index", &BlendShapeInflate::index)
        .Min(0)
        .Field("count", &BlendShapeInflate::count)
        .Range(0, 100);
    // Capacity has its own Check because 0 itself must be refused, which a minimum of 0 would let
    // through. The check returns an empty string for valid data and a message otherwise: 1 passes,
    // 0 gives the message. durationInflate, in contrast, may be 0.
    registry.AddComponent<PlayerInflateController>("PlayerInflateController")
        .Field("capacity", &PlayerInflateController::capacity)
        .Required()
        .Field("skinnedMeshRenderer", &PlayerInflateController::skinnedMeshRenderer)
        .Required()
        .Field("durationInflate", &PlayerInflateController::durationInflate)
        .Min(0)
        .Field("blendShapeInflates", &PlayerInflateController::blendShapeInflates)
        .NonEmpty()
        .Check(
            [](const PlayerInflateController& c) -> std::string
            {
                // A body that holds nothing would hand trampolines nothing.
                return c.capacity > 0 ? "" : "capacity must be above 0";
            });

    // Required because onVolumeEnter ignores every coin when it has no player.
    registry.AddComponent<CoinTrigger>("CoinTrigger").Field("player", &CoinTrigger::player).Required();
    // No dust appears without both references: onStarted clones the template, and onVolumeEnter
    // returns early without the mesh. indexLeg is not required and starts at 0.
    registry.AddComponent<DustController>("DustController")
        .Field("dustTemplate", &DustController::dustTemplate)
        .Required()
        .Field("skinnedMeshRenderer", &DustController::skinnedMeshRenderer)
        .Required()
        .Field("indexLeg", &DustController::indexLeg)
        .Min(0);
    // A marker without data; DustController looks for it on the object of the collider it meets.
    registry.AddComponent<Floor>("Floor");
}
