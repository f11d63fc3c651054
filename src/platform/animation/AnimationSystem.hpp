// The frame pass of animators and particle systems (step 7, after navigation agents).
//
// Components join while enabled and active in the hierarchy (their onEnabled / onDisabled), so an
// idle scene pays only for what plays. A pass advances every animator, then every particle system,
// in the order they joined. The walk survives components joining or leaving during it (a clip
// that switches objects on and off): those that join wait for the next frame, those that leave
// are skipped and their slots swept before the next one.
#pragma once

#include "platform/loop/Engine.hpp"

#include <cstddef>
#include <vector>

namespace platform
{
class Animator;
class ParticleSystem;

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
    size_t AnimatorCount() const { return animators_.live; }
    size_t ParticleSystemCount() const { return particles_.live; }

private:
    // Dense pointers with holes: removal leaves a null, swept at the start of the next pass.
    template <class T>
    struct Roster
    {
        std::vector<T*> items;
        size_t live = 0;
        bool holes = false;

        void Add(T& t);
        void Remove(T& t);
        void Sweep();
    };

    [[maybe_unused]] Engine* engine_;
    Roster<Animator> animators_;
    Roster<ParticleSystem> particles_;
};
} // namespace platform
