/*
 * Builds the start panel's level label from the number as passed.
 */
#include "flow/PanelStartGame.hpp"

#include "platform/ui/Graphic.hpp"

#include <string>

void PanelStartGame::SetTextLevel(int level)
{
    textLevel->SetText("Level " + std::to_string(level));
}
