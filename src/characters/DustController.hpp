// Dust where a heavily inflated character's foot meets the floor. The puffs come from a pool made
// once on start, so a run of steps never clones anything.
#pragma once

#include "common/Handle.hpp"
#include "platform/assets/Asset.hpp"
#include "platform/scene/Component.hpp"

#include <array>

namespace platform
{
class ParticleSystem;
class SkinnedMeshRenderer;
} // namespace platform

class DustController : public platform::Component
{
public:
    static constexpr int PoolSize = 10;
    // Leg weight (of 100) from which a step raises dust.
    static constexpr float MinLegWeight = 70.0f;

    // The template's root carries the effect's particle system.
    platform::TemplateOf<platform::ParticleSystem> dustTemplate;
    Ref<platform::SkinnedMeshRenderer> skinnedMeshRenderer;
    int indexLeg = 0;
    // Clones placed at the scene root; a slot is reused ten contacts later, finished or not.
    std::array<Ref<platform::ParticleSystem>, PoolSize> particles;
    int index = 0;

    void onStarted() override;
    void onVolumeEnter(platform::Collider& other) override;
};
