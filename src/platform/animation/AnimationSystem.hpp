// The frame pass of animators and particle systems (step 7, after navigation agents).
//
// Components join while enabled and active in the hierarchy (their onEnabled / onDisabled), and
// particle systems only while they emit or have particles in flight, so an idle scene pays only
// for what plays. A pass advances every animator, then every particle system,
// in the order they joined. The walk survives components joining or leaving during it (a clip
// that switches objects on and off): those that join wait for the next frame, those that leave
// are skipped (Roster.hpp).
#pragma once

#include "common/Roster.hpp"
#include "platform/animation/Animator.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/ParticleSystem.hpp"

#include <cstddef>

namespace platform
{

class AnimationSystem final : public EngineSystem
{
public:
    explicit AnimationSystem(Engine& engine);
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    void Advance(float dt) override;

    void Add(Animator& animator);
    void Remove(Animator& animator);
    void Add(ParticleSystem& particles);
    void Remove(ParticleSystem& particles);

    // Members taking part in the pass.
    size_t AnimatorCount() const { return animators_.Size(); }
    size_t ParticleSystemCount() const { return particles_.Size(); }

private:
    [[maybe_unused]] Engine* engine_;
    Roster<Animator, &Animator::systemSlot_> animators_;
    Roster<ParticleSystem, &ParticleSystem::systemSlot_> particles_;
};
} // namespace platform
