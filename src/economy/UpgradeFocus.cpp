/*
 * Runs the panel's keyboard and gamepad focus once a frame, using the canvas group's interactable
 * flag as the sign that the panel is up. That flag decides who owns the left and right arrows and
 * whether the frame is drawn; then the focus moves, a confirm clicks, and PlaceFrame follows the
 * result.
 */
#include "economy/UpgradeFocus.hpp"

#include "economy/PanelUpgrade.hpp"
#include "flow/PanelKeys.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Joystick.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UISystem.hpp"

#include <algorithm>

void UpgradeFocus::onCreated()
{
    panel_ = GetComponent<PanelUpgrade>();
}

void UpgradeFocus::onFrame()
{
    const bool shown = panel_->canvasGroup->Interactable();
    if (platform::Joystick* stick = joystick.Get())
        stick->leftRightArrows = !shown;
    if (focusFrame && focusFrame->gameObject().ActiveSelf() != shown)
        focusFrame->gameObject().SetActive(shown);
    if (!shown || cards.empty())
        return;
    const int last = static_cast<int>(cards.size()) - 1;
    // The focus is a public field, so it is brought into range before it indexes the cards here
    // and in PlaceFrame: with three cards, 5 becomes 2.
    focus = std::clamp(focus, 0, last);
    platform::Engine& engine = GetEngine();
    if (engine.Time().timeScale > 0)
    {
        const platform::InputSystem& input = engine.Input();
        using platform::GamepadButton;
        using platform::Key;
        if (input.KeyPressedThisFrame(Key::LeftArrow) ||
            input.GamepadButtonPressedThisFrame(GamepadButton::DPadLeft))
            focus = std::max(focus - 1, 0);
        if (input.KeyPressedThisFrame(Key::RightArrow) ||
            input.GamepadButtonPressedThisFrame(GamepadButton::DPadRight))
            focus = std::min(focus + 1, last);
        // Tested after the arrows, so a confirm in the same frame as a move presses the newly
        // focused card.
        if (PanelKeys::ConfirmPressed(input))
            if (platform::RectTransform* card = cards[static_cast<size_t>(focus)].Get())
                if (auto* button = card->gameObject().GetComponentInChildren<platform::Button>())
                    engine.UI().Click(*button);
    }
    PlaceFrame();
}

void UpgradeFocus::PlaceFrame()
{
    platform::RectTransform* frame = focusFrame.Get();
    platform::RectTransform* card = cards[static_cast<size_t>(focus)].Get();
    if (!frame || !card)
        return;
    // Copying anchors and position lines the two up only while the frame and the cards share a
    // parent.
    frame->SetAnchors(card->AnchorMin(), card->AnchorMax());
    frame->SetPivot(card->Pivot());
    // Twice the margin, as the size covers both sides: with a centred pivot and equal anchors, a
    // margin of 14 turns 200 by 300 into 228 by 328.
    frame->SetSizeDelta(card->SizeDelta() + Vec2(2 * focusMargin, 2 * focusMargin));
    frame->SetAnchoredPosition(card->AnchoredPosition());
}
