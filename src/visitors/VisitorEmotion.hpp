// The mood display above a visitor: a happy or an angry reaction on leaving, and, while the
// visitor waits for a trampoline, an angry one again and again at random intervals.
#pragma once

#include "common/Handle.hpp"
#include "platform/animation/Animator.hpp"
#include "platform/routines/Routine.hpp"
#include "platform/scene/Component.hpp"

class VisitorEmotion : public platform::Component
{
public:
    Ref<platform::Animator> animatorEmoji;
    // Bounds of the random wait before each angry reaction; above 0, max not below min.
    float minTimeAngry = 1;
    float maxTimeAngry = 1;
    const int HashShowAngry = platform::Animator::StringToHash("ShowAngry");
    const int HashShowHappy = platform::Animator::StringToHash("ShowHappy");
    // The live timer; each reaction starts the next timer and stores its handle here.
    RoutineHandle angryRoutine;

    // A timer already running is left running beside the new one.
    void StartTimerAngry();
    void StopTimeAngry();
    void ShowAngry();
    void ShowHappy();

private:
    platform::Routine WaitTime();
};
