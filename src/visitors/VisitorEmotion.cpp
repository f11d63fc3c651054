#include "visitors/VisitorEmotion.hpp"

#include "common/Random.hpp"
#include "platform/loop/Engine.hpp"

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
}

void VisitorEmotion::ShowHappy()
{
    if (platform::Animator* a = animatorEmoji.Get())
        a->SetTrigger(HashShowHappy);
}

platform::Routine VisitorEmotion::WaitTime()
{
    const float time = Random::Global().Range(minTimeAngry, maxTimeAngry);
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
