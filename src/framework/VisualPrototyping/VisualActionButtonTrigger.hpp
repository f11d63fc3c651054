// Fires in each frame in which its key went down. Each press handled re-arms the host's condition
// routine as a new start, so over the host's life a button trigger handles at most
// MB_Utilities::EMERGENCY_ITERATION_COUNT - 1 presses, fewer when other condition routines share
// the host.
#pragma once

#include "common/Handle.hpp"
#include "framework/VisualPrototyping/VisualActionAbstractTrigger.hpp"
#include "platform/input/InputEvent.hpp"

#include <cstdint>

namespace Wren_Framework::VisualPrototyping
{
class VisualActionButtonTrigger final : public VisualActionAbstractTrigger
{
public:
    platform::Key triggerButtonCode = platform::Key::None;
    RoutineHandle trackRoutine;

    void StartTracking() override;
    // Stops the watching routine; the handle is kept as it is.
    void Dispose() override;
    void UpdateData(const VisualActionTriggerData& data) override;

private:
    uint64_t firedFrame_ = ~uint64_t(0);
};
} // namespace Wren_Framework::VisualPrototyping
