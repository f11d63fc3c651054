// The panel a level opens with: the level number and the tap that starts play.
#pragma once

#include "common/Handle.hpp"
#include "flow/BasePanel.hpp"

namespace platform
{
class Button;
class Text;
} // namespace platform

class PanelStartGame : public BasePanel
{
public:
    Ref<platform::Button> buttonTapToStart;
    Ref<platform::Text> textLevel;

    platform::Button* ButtonTapToStart() const { return buttonTapToStart.Get(); }

    // "Level " and the number.
    void SetTextLevel(int level);
};
