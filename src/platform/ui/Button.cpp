/*
 * Tests the button's own switch and active state before walking up through its canvas groups.
 */
#include "platform/ui/Button.hpp"

#include "platform/scene/GameObject.hpp"
#include "platform/ui/CanvasGroup.hpp"

namespace platform
{
bool Button::IsInteractable() const
{
    return interactable && IsActiveAndEnabled() && CanvasGroup::Combined(gameObject()).interactable;
}
} // namespace platform
