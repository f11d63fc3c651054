/*
 * Turns the firings of a trigger into steps through a list of blocks. Starting attaches Tick to
 * the trigger's event and begins tracking; each firing then runs the block at the current count,
 * runs the subscribers, reports the longest delay back and advances the count. Attach and Detach
 * share one token, so they must be called in pairs around any change of trigger.
 */
#include "framework/VisualPrototyping/VisualPrototyper.hpp"

#include "framework/VisualPrototyping/VisualPrototyperSubscriber.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/GameObject.hpp"

#include <algorithm>
#include <string>

namespace Wren_Framework::VisualPrototyping
{
namespace
{
// Lets the log lines be built when either side of a switch has no trigger.
std::string NameOf(const std::shared_ptr<VisualActionAbstractTrigger>& trigger)
{
    return trigger ? trigger->Name() : std::string();
}
} // namespace

VisualPrototyper::~VisualPrototyper()
{
    // The trigger asset outlives this component and would go on firing into it.
    Detach();
}

void VisualPrototyper::onStarted()
{
    // Subscribed before tracking starts, so a firing raised during the start is not missed.
    Attach();
    if (visualActionTrigger)
        visualActionTrigger->StartTracking();
}

void VisualPrototyper::Subscribe(VisualPrototyperSubscriber* visualPrototyperSubscriber)
{
    subscribers.emplace_back(visualPrototyperSubscriber);
}

void VisualPrototyper::SwitchTrigger(std::shared_ptr<VisualActionAbstractTrigger> newTrigger)
{
    if (newTrigger == visualActionTrigger)
    {
        platform::Log::Info(
            "Attempted to set the same trigger. That is now allowed. Skipping...\nCurrent Trigger: " +
            NameOf(visualActionTrigger) + ", New Trigger: " + NameOf(newTrigger));
        return;
    }
    platform::Log::Info("Trigger at " + gameObject().Name() + " was switched from " +
                        NameOf(visualActionTrigger) + " to " + NameOf(newTrigger));
    // Must precede the assignment below: Detach works on the current trigger, and the token
    // belongs to that trigger's event.
    Detach();
    if (visualActionTrigger)
        visualActionTrigger->Dispose();
    visualActionTrigger = std::move(newTrigger);
    Attach();
    if (visualActionTrigger)
        visualActionTrigger->StartTracking();
}

void VisualPrototyper::Tick()
{
    // Past the last block firings still count and still reach the subscribers, which may have
    // longer lists.
    const int index = triggerPressCount;
    if (index < static_cast<int>(actionBlocks.size()))
        actionBlocks[index].ExecuteActionBlock();
    // A subscriber joining during this firing runs from the next one on.
    const size_t count = subscribers.size();
    // Walked by index because a subscriber joining during the loop can reallocate the vector.
    for (size_t i = 0; i < count; ++i)
        if (VisualPrototyperSubscriber* subscriber = subscribers[i].Get())
            subscriber->ExecuteSubscriberActionBlock(index);
    // Sent even when the delay is 0, so a timer drops the extra wait left from the previous
    // firing.
    if (visualActionTrigger)
        visualActionTrigger->UpdateData(VisualActionTimerTriggerData(EvaluateBlockDelay(index)));
    ++triggerPressCount;
}

// The blocks of one firing run side by side, so the maximum is taken, not the sum: 2 here with
// subscribers at 3 and 0 gives 3.
float VisualPrototyper::EvaluateBlockDelay(int index) const
{
    float delay = 0;
    if (index < static_cast<int>(actionBlocks.size()))
        delay = actionBlocks[index].MaxBlockDelay();
    for (const auto& ref : subscribers)
        if (const VisualPrototyperSubscriber* subscriber = ref.Get())
            delay = std::max(delay, subscriber->GetMaxBlockDelay(index));
    return delay;
}

void VisualPrototyper::Attach()
{
    if (visualActionTrigger)
        tickToken_ = visualActionTrigger->OnVisualActionTriggered.Subscribe([this] { Tick(); });
}

void VisualPrototyper::Detach()
{
    if (visualActionTrigger)
        visualActionTrigger->OnVisualActionTriggered.Unsubscribe(tickToken_);
    tickToken_ = {};
}
} // namespace Wren_Framework::VisualPrototyping
