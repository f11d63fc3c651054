#include "guidance/DestroyAfterAnimation.hpp"

#include "platform/animation/Animator.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"

#include <utility>

void DestroyAfterAnimation::onCreated()
{
    animator = Ref<platform::Animator>(GetComponent<platform::Animator>());
    hashAnimation = platform::Animator::StringToHash(nameParameter);
}

void DestroyAfterAnimation::onStarted()
{
    if (platform::Animator* a = animator.Get())
        a->SetTrigger(hashAnimation);
    // The routine dies with this component, so the callback never outlives the scene it names.
    platform::Scene* scene = &GetScene();
    platform::GameObject* object = &gameObject();
    StartRoutine(WaitEndAnimation(animator, nameAnimation, [scene, object] { scene->Destroy(object); }));
}

platform::Routine DestroyAfterAnimation::WaitEndAnimation(Ref<platform::Animator> animator,
                                                          std::string nameAnimation,
                                                          std::function<void()> delegateEndAnim)
{
    // A vanished animator ends the wait without the callback: there is no animation to finish.
    while (animator && !animator->GetCurrentStateInfo(0).IsName(nameAnimation))
        co_await platform::NextFrame();
    while (animator && animator->GetCurrentStateInfo(0).IsName(nameAnimation))
        co_await platform::NextFrame();
    if (!animator)
        co_return;
    if (delegateEndAnim)
        delegateEndAnim();
}
