// Fires every tickDuration seconds, each interval stretched by the blockDelay the prototyper
// reported after the previous firing, so a block's delayed actions finish before the next block.
//
//     tickDuration 1, first block's longest delay 3:  fires at t = 1, then t = 5
#pragma once

#include "framework/VisualPrototyping/VisualActionAbstractTrigger.hpp"
#include "platform/routines/Routine.hpp"

namespace Wren_Framework::VisualPrototyping
{
class VisualActionTimerTrigger final : public VisualActionAbstractTrigger
{
public:
    float tickDuration = 1;
    float blockDelay = 0;
    // The tick routine's id on the routine host; -1 while none is running or none could be had.
    int trackRoutineId = -1;

    // Logs "Started coroutine with id {0}" through the host.
    void StartTracking() override;
    // Logs "Stopped coroutine with id {0}" and frees the id.
    void Dispose() override;
    // Takes the blockDelay of timer data; data of any other kind is ignored.
    void UpdateData(const VisualActionTriggerData& data) override;

private:
    platform::Routine TickRoutine(std::weak_ptr<const int> life);
};
} // namespace Wren_Framework::VisualPrototyping
