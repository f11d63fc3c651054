// A screen panel shown and hidden as a whole: its input switches follow the panel, and the
// animator's "IsShow" plays the show or hide animation. Showing restores the switches the
// designer set; hiding clears both. Transparency and the object's active flag are left to the
// animation.
//
// The panel's scene object also carries a canvas group and an animator.
#pragma once

#include "common/Handle.hpp"
#include "platform/scene/Component.hpp"

namespace platform
{
class Animator;
class CanvasGroup;
} // namespace platform

class BasePanel : public platform::Component
{
public:
    // The constructor hashes "IsShow".
    BasePanel();

    Ref<platform::CanvasGroup> canvasGroup;
    Ref<platform::Animator> animator;
    const int HashAnimShow;
    // The canvas group's switches as designed, copied on creation.
    bool defaultInteractable = false;
    bool defaultBlocksRaycasts = false;

    void onCreated() override;
    void onStarted() override {}

    virtual void Activate(bool isActive);
};
