/*
 * Plays a mood as an animator trigger plus a sound at the visitor's position, the sound even
 * without an animator. The angry timer is a routine that reacts once and ends by starting its
 * successor with a newly drawn wait.
 */
#include "visitors/VisitorEmotion.hpp"

#include "common/Random.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Transform.hpp"

void VisitorEmotion::StartTimerAngry()
{
    angryRoutine = StartRoutine(WaitTime());
}

void VisitorEmotion::StopTimeAngry()
{
    if (!angryRoutine)
        return;
    StopRoutine(angryRoutine);
    angryRoutine = {};
}

void VisitorEmotion::ShowAngry()
{
    if (platform::Animator* a = animatorEmoji.Get())
        a->SetTrigger(HashShowAngry);
    GetEngine().Audio().Play("VisitorAngry", transform().Position());
}

void VisitorEmotion::ShowHappy()
{
    if (platform::Animator* a = animatorEmoji.Get())
        a->SetTrigger(HashShowHappy);
    GetEngine().Audio().Play("VisitorHappy", transform().Position());
}

platform::Routine VisitorEmotion::WaitTime()
{
    const float time = Random::Global().Range(minTimeAngry, maxTimeAngry);
    // With a wait of 1.0 and frames of 0.4 the sum reaches 1.2 on the third addition, and the
    // reaction follows one frame later.
    float pastTime = 0;
    // The frame the timer starts in counts too: the first addition comes before the first wait.
    while (pastTime < time)
    {
        pastTime += GetEngine().Time().frameDeltaTime;
        co_await platform::NextFrame();
    }
    ShowAngry();
    angryRoutine = StartRoutine(WaitTime());
}
