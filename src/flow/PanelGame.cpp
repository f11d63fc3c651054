#include "flow/PanelGame.hpp"

#include "platform/ui/Graphic.hpp"

#include <string>

void PanelGame::SetTextCountCoins(int count)
{
    textCountCoins->SetText(std::to_string(count));
}
