/*
 * Plays the first effect at once and schedules the second on a tween sequence linked to this
 * component.
 */
#include "flow/ConfettiComplexController.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/tween/TweenManager.hpp"

void ConfettiComplexController::ActivateConfetti()
{
    gameObject().SetActive(true);
    _common->Play();
    // The callback captures this handle instead of the component, and tests it when the delay is
    // over.
    Ref<platform::ParticleSystem> explosion = _firstExplose;
    GetEngine()
        .Tweens()
        .Sequence()
        .AppendInterval(_delayFirstExplose)
        .OnComplete(
            [explosion]
            {
                if (auto* p = explosion.Get())
                    p->Play();
            })
        .SetLink(this)
        .Play();
}
