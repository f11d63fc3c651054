/*
 * Fills the engine's type registry with the game's types by handing the same registry to each game
 * module's register function in turn.
 */
#include "app/App.hpp"

#include "characters/CharacterTypes.hpp"
#include "economy/EconomyTypes.hpp"
#include "flow/FlowTypes.hpp"
#include "framework/FrameworkTypes.hpp"
#include "guidance/GuidanceTypes.hpp"
#include "park/ParkTypes.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/loop/Engine.hpp"
#include "visitors/VisitorTypes.hpp"
#include "workers/WorkerTypes.hpp"

void RegisterGameTypes(platform::Engine& engine)
{
    // Held by reference, so the modules work on the asset database's own registry and not on a
    // copy.
    platform::Registry& registry = engine.Assets().Types();
    RegisterFlowTypes(registry);
    RegisterCharacterTypes(registry);
    RegisterFrameworkTypes(registry);
    RegisterParkTypes(registry);
    RegisterGuidanceTypes(registry);
    RegisterVisitorTypes(registry);
    RegisterEconomyTypes(registry);
    RegisterWorkerTypes(registry);
}
