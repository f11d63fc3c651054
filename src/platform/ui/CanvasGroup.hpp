// A group of UI elements faded and switched together. Nested groups combine: the effective
// alpha is the product down the hierarchy, and an element is interactable or blocks pointer
// input only when every group above it (itself included) says so. A disabled group counts for
// nothing.
#pragma once

#include "platform/scene/Component.hpp"

namespace platform
{
struct GroupState
{
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

class CanvasGroup : public Component
{
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    float Alpha() const { return alpha; }
    void SetAlpha(float a) { alpha = a; }
    bool Interactable() const { return interactable; }
    void SetInteractable(bool v) { interactable = v; }
    bool BlocksRaycasts() const { return blocksRaycasts; }
    void SetBlocksRaycasts(bool v) { blocksRaycasts = v; }

    // The enabled groups on `object` and every ancestor, combined.
    static GroupState Combined(const GameObject& object);
    // The enabled groups on `object` alone, combined (walks down the hierarchy use this).
    static GroupState Own(const GameObject& object);
};
} // namespace platform
