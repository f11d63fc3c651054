// The panel shown during play: the coin balance.
#pragma once

#include "common/Handle.hpp"
#include "flow/BasePanel.hpp"

namespace platform
{
class Text;
}

class PanelGame : public BasePanel
{
public:
    Ref<platform::Text> textCountCoins;

    void onStarted() override {}

    // The decimal number, with a minus sign when negative.
    void SetTextCountCoins(int count);
};
