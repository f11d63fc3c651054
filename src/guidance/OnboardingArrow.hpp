// The guide arrow: a strip on the ground stretched from one transform to another at its own
// creation height, its texture scrolling towards the far end and repeating once per world unit.
// The mesh is modelled along its x axis; the arrow points along its local -x.
#pragma once

#include "common/Handle.hpp"
#include "platform/scene/Component.hpp"

namespace platform
{
struct Material;
class MeshRenderer;
class Transform;
} // namespace platform

class OnboardingArrow : public platform::Component
{
public:
    float durationAnimOffset = 1; // one scroll cycle (ten texture widths)
    Ref<platform::Transform> arrow;
    Ref<platform::Transform> startPosition;
    Ref<platform::Transform> endPosition;
    Ref<platform::MeshRenderer> meshRenderer;
    // The renderer's own instance, so scrolling this arrow moves no other object's texture.
    platform::Material* material = nullptr;
    float defaultPositionY = 0;
    TweenHandle tween;
    bool isActive = false;

    void onCreated() override;
    void onFrame() override;

    void Init(platform::Transform& start, platform::Transform& end);
    // Hides the arrow and destroys its object.
    void Stop();

private:
    void StartAnimOffset();
};
