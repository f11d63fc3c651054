#include "app/App.hpp"

#include "characters/CharacterTypes.hpp"
#include "flow/FlowTypes.hpp"
#include "framework/FrameworkTypes.hpp"
#include "guidance/GuidanceTypes.hpp"
#include "park/ParkTypes.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/loop/Engine.hpp"

void RegisterGameTypes(platform::Engine& engine)
{
    platform::Registry& registry = engine.Assets().Types();
    RegisterFlowTypes(registry);
    RegisterCharacterTypes(registry);
    RegisterFrameworkTypes(registry);
    RegisterParkTypes(registry);
    RegisterGuidanceTypes(registry);
}
