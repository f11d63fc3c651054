// The win confetti: a burst at once and an explosion after a short delay. Its object stays
// inactive until the level is won.
#pragma once

#include "common/Handle.hpp"
#include "platform/scene/Component.hpp"

namespace platform
{
class ParticleSystem;
}

class ConfettiComplexController : public platform::Component
{
public:
    Ref<platform::ParticleSystem> _common;
    Ref<platform::ParticleSystem> _firstExplose;
    float _delayFirstExplose = 0;

    void ActivateConfetti();
};
