// A one-shot effect: fires its animator's trigger on start and destroys its object once the
// animation it started has been entered and then left.
#pragma once

#include "common/Handle.hpp"
#include "platform/routines/Routine.hpp"
#include "platform/scene/Component.hpp"

#include <functional>
#include <string>

namespace platform
{
class Animator;
}

class DestroyAfterAnimation : public platform::Component
{
public:
    std::string nameParameter; // the trigger fired on start
    std::string nameAnimation; // the state whose end is awaited
    int hashAnimation = 0;     // id of nameParameter
    Ref<platform::Animator> animator;

    void onCreated() override;
    void onStarted() override;

    // Waits, a frame at a time, until the first layer's current state is `nameAnimation` and then
    // until it no longer is, then calls `delegateEndAnim`. A state entered and left between two
    // polls is missed, and the wait goes on for the next entry.
    static platform::Routine WaitEndAnimation(Ref<platform::Animator> animator, std::string nameAnimation,
                                              std::function<void()> delegateEndAnim);
};
