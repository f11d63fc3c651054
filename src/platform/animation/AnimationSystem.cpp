#include "platform/animation/AnimationSystem.hpp"

namespace platform
{
AnimationSystem::AnimationSystem(Engine& engine) : engine_(&engine) {}

AnimationSystem::~AnimationSystem()
{
    // Members that outlive the system (a scene torn down after it) must not reach back.
    animators_.Clear();
    particles_.Clear();
}

void AnimationSystem::Add(Animator& animator)
{
    animators_.Add(animator);
}

void AnimationSystem::Remove(Animator& animator)
{
    animators_.Remove(animator);
}

void AnimationSystem::Add(ParticleSystem& particles)
{
    particles_.Add(particles);
}

void AnimationSystem::Remove(ParticleSystem& particles)
{
    particles_.Remove(particles);
}

void AnimationSystem::Advance(float dt)
{
    // Members that join during the pass start next frame.
    const float unscaled = engine_->Time().unscaledDeltaTime;
    animators_.ForEach([dt, unscaled](Animator& a) { a.Advance(a.unscaledTime ? unscaled : dt); });
    particles_.ForEach([dt](ParticleSystem& p) { p.Simulate(dt); });
}
} // namespace platform
