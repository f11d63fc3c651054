/*
 * Puts the completed level's number into a fixed text.
 */
#include "flow/PanelWin.hpp"

#include "platform/ui/Graphic.hpp"

#include <string>
#include <string_view>

void PanelWin::SetTextLevel(int level)
{
    constexpr std::string_view format = "LEVEL {0} COMPLETE";
    std::string text(format);
    // The 3 is the length of "{0}": level 7 gives "LEVEL 7 COMPLETE".
    text.replace(text.find("{0}"), 3, std::to_string(level));
    textLevel->SetText(std::move(text));
}
