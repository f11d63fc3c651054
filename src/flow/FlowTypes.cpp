#include "flow/FlowTypes.hpp"

#include "flow/GameSettings.hpp"
#include "flow/LevelLoader.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "platform/assets/Registry.hpp"

void RegisterFlowTypes(platform::Registry& registry)
{
    registry.AddAsset<GameSettings>("GameSettings")
        .Field("countLevels", &GameSettings::countLevels)
        .Field("offsetCountScene", &GameSettings::offsetCountScene);
    registry.AddComponent<PlayerPrefsController>("PlayerPrefsController")
        .Field("gameSettings", &PlayerPrefsController::gameSettings)
        .Required();
    registry.AddComponent<LevelLoader>("LevelLoader")
        .Field("gameSettings", &LevelLoader::gameSettings)
        .Required();
}
