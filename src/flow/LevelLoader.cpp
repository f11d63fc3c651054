#include "flow/LevelLoader.hpp"

#include "flow/PlayerPrefsController.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/store/PreferencesStore.hpp"

void LevelLoader::onStarted()
{
    // Straight from the store: the boot scene has no progress controller.
    int level = PlayerPrefsController::ReadLevel(GetEngine().Preferences(), PrefsLevel);
    GetEngine().LoadScene(
        LevelSceneIndex(level, gameSettings->CountLevels(), gameSettings->OffsetCountScene()));
}
