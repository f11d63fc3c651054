#include "economy/PanelUpgrade.hpp"

#include "platform/ui/Graphic.hpp"

#include <string>

void PanelUpgrade::ItemUpgrade::Init()
{
    textPrice->SetText(std::to_string(Price()));
    ShowLevel();
}

void PanelUpgrade::ItemUpgrade::Buy()
{
    if (IsMax())
        return;
    ++index;
    ShowLevel();
    textPrice->SetText(IsMax() ? std::string("MAX") : std::to_string(Price()));
}

void PanelUpgrade::ItemUpgrade::ShowLevel()
{
    textLevel->SetText("lvl " + std::to_string(index + 1));
}
