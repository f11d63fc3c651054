/*
 * Sets the run and jump flags on the animator found at creation; if there is none, both calls do
 * nothing.
 */
#include "visitors/VisitorAnimation.hpp"

#include "platform/scene/GameObject.hpp"

void VisitorAnimation::onCreated()
{
    animator = GetComponent<platform::Animator>();
}

void VisitorAnimation::Run(bool isRun)
{
    if (platform::Animator* a = animator.Get())
        a->SetBool(HashRun, isRun);
}

void VisitorAnimation::Jump(bool isJump)
{
    platform::Animator* a = animator.Get();
    if (!a)
        return;
    if (isJump)
        a->SetBool(HashRun, false);
    a->SetBool(HashJump, isJump);
}
