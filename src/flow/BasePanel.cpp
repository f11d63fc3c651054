/*
 * Looks up the panel's companions at creation, then lets Activate switch input and animation
 * together; onCreated has to run first.
 */
#include "flow/BasePanel.hpp"

#include "platform/animation/Animator.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/ui/CanvasGroup.hpp"

BasePanel::BasePanel() : HashAnimShow(platform::Animator::StringToHash("IsShow")) {}

void BasePanel::onCreated()
{
    canvasGroup = GetComponent<platform::CanvasGroup>();
    animator = GetComponent<platform::Animator>();
    // Copied before any Activate, since a hide clears both switches and would pass for the design.
    defaultInteractable = canvasGroup->Interactable();
    defaultBlocksRaycasts = canvasGroup->BlocksRaycasts();
}

void BasePanel::Activate(bool isActive)
{
    canvasGroup->SetInteractable(isActive && defaultInteractable);
    canvasGroup->SetBlocksRaycasts(isActive && defaultBlocksRaycasts);
    animator->SetBool(HashAnimShow, isActive);
}
