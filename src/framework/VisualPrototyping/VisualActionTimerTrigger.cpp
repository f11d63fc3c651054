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
    if (life.expired())
        co_return;
    co_await platform::Seconds(blockDelay + tickDuration);
    if (life.expired())
        co_return;
    InvokeVisualActionEvent();
    co_await TickRoutine(life);
}
} // namespace Wren_Framework::VisualPrototyping
