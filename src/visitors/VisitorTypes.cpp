#include "visitors/VisitorTypes.hpp"

#include "platform/assets/Registry.hpp"
#include "visitors/CharacterMovement.hpp"

void RegisterVisitorTypes(platform::Registry& registry)
{
    registry.AddComponent<CharacterMovement>("CharacterMovement");
}
