#include "flow/LevelLoader.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/store/PreferencesStore.hpp"

void LevelLoader::onStarted()
{
    // Straight from the store: the boot scene has no progress controller.
    int level = GetEngine().Preferences().GetInt(PrefsLevel, 0);
    GetEngine().LoadScene(
        LevelSceneIndex(level, gameSettings->CountLevels(), gameSettings->OffsetCountScene()));
}
