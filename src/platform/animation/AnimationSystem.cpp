#include "platform/animation/AnimationSystem.hpp"

#include "platform/animation/Animator.hpp"
#include "platform/render/ParticleSystem.hpp"

namespace platform
{
AnimationSystem::AnimationSystem(Engine& engine) : engine_(&engine) {}

AnimationSystem::~AnimationSystem()
{
    // Members that outlive the system (a scene torn down after it) must not reach back.
    for (Animator* a : animators_.items)
        if (a)
            a->systemSlot_ = -1;
    for (ParticleSystem* p : particles_.items)
        if (p)
            p->systemSlot_ = -1;
}

template <class T>
void AnimationSystem::Roster<T>::Add(T& t)
{
    if (t.systemSlot_ >= 0)
        return;
    t.systemSlot_ = static_cast<int>(items.size());
    items.push_back(&t);
    ++live;
}

template <class T>
void AnimationSystem::Roster<T>::Remove(T& t)
{
    if (t.systemSlot_ < 0)
        return;
    items[static_cast<size_t>(t.systemSlot_)] = nullptr;
    t.systemSlot_ = -1;
    --live;
    holes = true;
}

template <class T>
void AnimationSystem::Roster<T>::Sweep()
{
    if (!holes)
        return;
    size_t n = 0;
    for (T* t : items)
        if (t)
        {
            t->systemSlot_ = static_cast<int>(n);
            items[n++] = t;
        }
    items.resize(n);
    holes = false;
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
    animators_.Sweep();
    particles_.Sweep();
    // Counts taken up front: members that join during the pass start next frame.
    const size_t animators = animators_.items.size();
    for (size_t i = 0; i < animators; ++i)
        if (Animator* a = animators_.items[i])
            a->Advance(dt);
    const size_t particles = particles_.items.size();
    for (size_t i = 0; i < particles; ++i)
        if (ParticleSystem* p = particles_.items[i])
            p->Simulate(dt);
}
} // namespace platform
