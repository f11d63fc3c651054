// The boot scene's one job: open the scene of the stored level as soon as the boot scene starts.
#pragma once

#include "flow/GameSettings.hpp"
#include "platform/scene/Component.hpp"

#include <memory>
#include <string>

class LevelLoader : public platform::Component
{
public:
    std::shared_ptr<GameSettings> gameSettings;
    const std::string PrefsLevel = "Level";

    void onStarted() override;
};
