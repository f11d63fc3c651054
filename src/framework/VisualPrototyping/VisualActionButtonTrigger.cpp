#include "framework/VisualPrototyping/VisualActionButtonTrigger.hpp"

#include "framework/CurrentEngine.hpp"
#include "framework/MB_Utilities.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/loop/Engine.hpp"

namespace Wren_Framework::VisualPrototyping
{
void VisualActionButtonTrigger::StartTracking()
{
    std::weak_ptr<const int> life = Life();
    trackRoutine = MB_Utilities::ExecuteWhen(
        [this, life]
        {
            if (life.expired())
                return false;
            platform::Engine* engine = CurrentEngine();
            // The re-armed routine checks again at the end of the frame it fired in, while the
            // key still reads as pressed this frame: one press fires once.
            return engine && engine->Time().frameCount != firedFrame_ &&
                   engine->Input().KeyPressedThisFrame(triggerButtonCode);
        },
        [this, life]
        {
            if (life.expired())
                return;
            if (platform::Engine* engine = CurrentEngine())
                firedFrame_ = engine->Time().frameCount;
            InvokeVisualActionEvent();
        });
}

void VisualActionButtonTrigger::Dispose()
{
    if (MB_Utilities::Instance())
        MB_Utilities::StopHostCoroutine(trackRoutine);
}

void VisualActionButtonTrigger::UpdateData(const VisualActionTriggerData&) {}
} // namespace Wren_Framework::VisualPrototyping
