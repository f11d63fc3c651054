// The panel of a won level: which level was completed, and the button that goes on to the next.
#pragma once

#include "common/Handle.hpp"
#include "flow/BasePanel.hpp"

namespace platform
{
class Button;
class Text;
} // namespace platform

class PanelWin : public BasePanel
{
public:
    Ref<platform::Button> buttonContinue;
    Ref<platform::Text> textLevel;

    platform::Button* ButtonContinue() const { return buttonContinue.Get(); }

    void onStarted() override {}

    // "LEVEL {0} COMPLETE" with the number in place of {0}.
    void SetTextLevel(int level);
};
