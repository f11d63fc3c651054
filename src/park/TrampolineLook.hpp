// How a trampoline's air reads from the game's camera, where the dome is a few centimetres on a
// bed three metres wide: a bought trampoline that needs air is dull and slack, with a gauge over
// its far edge that rises as air goes in; a full one turns bright and taut and bounces gently.
//
// Only looks: it reads the air and the flattening shape each frame and changes no rule. The
// gauge follows the flattening shape as it is drawn, so it rises with the fill tweens rather
// than jumping at each tick. Sits beside the TrampolineInflate and TrampolineController it reads.
#pragma once

#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "platform/scene/Component.hpp"

namespace platform
{
class GameObject;
class RectTransform;
class SkinnedMeshRenderer;
} // namespace platform
class TrampolineController;
class TrampolineInflate;

class TrampolineLook : public platform::Component
{
public:
    // The bed's colour when empty and when full; between the two it moves part of the way with
    // the fill, and the rest of the way when it is full.
    Color colorEmpty = Color::White();
    Color colorFull = Color::White();
    // The bed's slack shape: 100 empty, 0 full; a full bed bounces on it.
    int indexBlendShapeSag = 1;
    // A full bed's bounce: the slack shape's weight at the bottom of each bounce, and bounces a
    // second.
    float bounceDepth = 0;
    float bounceRate = 1;
    // Shown while the trampoline is bought and not full.
    Ref<platform::GameObject> gauge;
    // Its bar, stretched from the left edge by the fill.
    Ref<platform::RectTransform> gaugeFill;

    Ref<TrampolineInflate> trampolineInflate;
    Ref<TrampolineController> trampolineController;
    Ref<platform::SkinnedMeshRenderer> skinnedMeshRenderer;

    void onCreated() override;
    void onStarted() override;
    void onLateFrame() override;

    // The fill as drawn: 0 flat to 1 domed, never ahead of the air itself.
    float ShownFill() const;

private:
    void Apply();

    float bounceTime_ = 0;
};
