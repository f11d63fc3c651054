// A character's air, shown on its body: blend shapes that swell one after another in list order
// and a body that grows from scale 1.5 (empty) to 2.0 (full). Pumps add air, trampolines take it
// out, and every change is reported to the character's controller, which slows the character
// down and plays the inflated animation. Serves the player and the workers alike.
//
// A blend shape's `count` is the weight its tween aims at; it is stored as exactly 100 or 0 when
// the shape becomes full or empty, so "full" and "empty" tests on the fill level are exact.
#pragma once

#include "characters/IInflateController.hpp"
#include "common/Handle.hpp"
#include "platform/scene/Component.hpp"

#include <functional>
#include <vector>

namespace platform
{
class SkinnedMeshRenderer;
class Transform;
} // namespace platform

class PlayerInflateController : public platform::Component, public IInflateController
{
public:
    // One blend shape of the body and its fill, in weight units (0 … 100).
    class BlendShapeInflate
    {
    public:
        int index = 0;
        float count = 0;
        TweenHandle currentTween;

        // This shape's own fill, 0 … 1.
        float GetCurrentPrecent() const { return count / 100.0f; }
        // Adds up to `precent` shape fractions; returns what did not fit.
        float Inflate(float precent, platform::SkinnedMeshRenderer& skinnedMeshRenderer,
                      platform::Transform& transform, const std::function<float()>& totalPrecent,
                      float duration);
        // Takes up to `precent` shape fractions; returns what was taken.
        float GetInflate(float precent, platform::SkinnedMeshRenderer& skinnedMeshRenderer,
                         platform::Transform& transform, const std::function<float()>& totalPrecent,
                         float duration);
        // Replaces the running sequence: the weight glides to `count`, and the body's scale to
        // 1.5 + 0.5 × totalPrecent() as it is now.
        void StartTween(platform::SkinnedMeshRenderer& skinnedMeshRenderer, platform::Transform& transform,
                        const std::function<float()>& totalPrecent, float duration);
    };

    float capacity = 0;
    Ref<platform::SkinnedMeshRenderer> skinnedMeshRenderer;
    float durationInflate = 0;
    // In fill order: air goes into the first entry first and leaves the last entry first. Never
    // empty (the fill level divides by its size).
    std::vector<BlendShapeInflate> blendShapeInflates;
    Ref<BaseCharacterController> characterController;

    void SetCharacterController(BaseCharacterController* controller) override;
    void Inflate(float precent) override;
    // Every entry is offered the whole `precent`, so one call can take nearly twice that.
    float GetInflate(float precent) override;
    float GetTotalPrecent() const override;

private:
    // Tells the controller the new fill level: animation (and camera) first, then speed.
    void Report();
};
