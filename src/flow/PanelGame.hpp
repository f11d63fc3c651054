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
    // A change of the balance swells the number by this much and back, so the eye catches it.
    float bumpScale = 1.25f;
    float bumpDuration = 0.2f;

    void onStarted() override {}

    // The decimal number, with a minus sign when negative; a number that changes bumps.
    void SetTextCountCoins(int count);

private:
    TweenHandle bump_;
    bool counted_ = false; // a number has been shown (the first one is no change)
    int count_ = 0;
};
