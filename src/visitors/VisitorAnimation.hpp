// The visitor's body animator: running and jumping.
#pragma once

#include "common/Handle.hpp"
#include "platform/animation/Animator.hpp"
#include "platform/scene/Component.hpp"

class VisitorAnimation : public platform::Component
{
public:
    Ref<platform::Animator> animator;
    // Called on every physics step of every visitor, so the ids are worked out once.
    const int HashRun = platform::Animator::StringToHash("isRun");
    const int HashJump = platform::Animator::StringToHash("isJump");

    void onCreated() override;

    void Run(bool isRun);
    // Jumping stops the run first; landing back (false) leaves the run flag to the next Run.
    void Jump(bool isJump);
};
