// The animation facility: animator controllers (shared data files under assets/animators/),
// the Animator component that plays them, and the frame pass that advances animators and
// particle systems. Blend-shape meshes, materials and particles live in platform/render/.
#pragma once

#include "platform/animation/AnimationSystem.hpp"
#include "platform/animation/Animator.hpp"
#include "platform/animation/AnimatorController.hpp"

namespace platform
{
class Registry;

// The controller asset type, its records and enums, and the Animator component.
void RegisterAnimationTypes(Registry& registry);
} // namespace platform
