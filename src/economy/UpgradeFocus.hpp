// Choosing an upgrade without a pointer. While the upgrade panel is up, the left and right arrows
// and the gamepad's D-pad move a focus frame from card to card (it stops at the ends), and
// Enter, Space or the gamepad's south button press the focused card's button, through the same
// listener as a tap: a card that cannot be bought just does not buy. The left and right arrows
// steer the player again once the panel is down (A and D always do, and so do the up and down
// arrows and the stick, which walk the player off the pad).
//
// Nothing is chosen while the game is paused, nor in the frame that ends the pause, whose key
// belongs to the pause panel.
#pragma once

#include "common/Handle.hpp"
#include "platform/scene/Component.hpp"

#include <vector>

namespace platform
{
class Button;
class Joystick;
class RectTransform;
} // namespace platform
class PanelUpgrade;

class UpgradeFocus : public platform::Component
{
public:
    // The player's joystick, whose left and right arrows the panel takes while it is up.
    Ref<platform::Joystick> joystick;
    // Left to right; each holds its upgrade's button.
    std::vector<Ref<platform::RectTransform>> cards;
    // Drawn behind the focused card, larger by `focusMargin` canvas units on every side.
    Ref<platform::RectTransform> focusFrame;
    float focusMargin = 14;
    int focus = 0;

    int Focus() const { return focus; }

    void onCreated() override;
    void onFrame() override;

private:
    void PlaceFrame();

    Ref<PanelUpgrade> panel_;
};
