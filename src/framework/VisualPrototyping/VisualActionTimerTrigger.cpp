#include "framework/VisualPrototyping/VisualActionTimerTrigger.hpp"

#include "framework/MB_Utilities.hpp"

namespace Wren_Framework::VisualPrototyping
{
void VisualActionTimerTrigger::StartTracking()
{
    MB_Utilities::StartHostCoroutine(TickRoutine(Life()), trackRoutineId);
}

void VisualActionTimerTrigger::Dispose()
{
    if (MB_Utilities::Instance())
        MB_Utilities::StopHostCoroutine(trackRoutineId);
}

void VisualActionTimerTrigger::UpdateData(const VisualActionTriggerData& data)
{
    if (auto* timer = dynamic_cast<const VisualActionTimerTriggerData*>(&data))
        blockDelay = timer->blockDelay;
}

platform::Routine VisualActionTimerTrigger::TickRoutine(std::weak_ptr<const int> life)
{
    // One routine for the whole chain: a nested routine per tick would never unwind, growing by a
    // frame a tick until stopping it overflowed the stack. The next wait still begins in the
    // frame of the firing, after the prototyper's UpdateData.
    while (!life.expired())
    {
        co_await platform::Seconds(blockDelay + tickDuration);
        if (life.expired())
            co_return;
        InvokeVisualActionEvent();
    }
}
} // namespace Wren_Framework::VisualPrototyping
