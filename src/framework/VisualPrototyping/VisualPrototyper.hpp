// Runs its action blocks one per firing of its trigger: block 0 on the first firing, block 1 on
// the second, ... Subscribers run their block of the same index on the same firing, and the
// firing's longest single delay among all of them is reported back to the trigger (a timer waits
// that much longer before its next tick).
//
// The trigger is started in the start hook and only ever disposed by SwitchTrigger; the firing
// count is never reset, so a new trigger goes on with the next block. Destroying the prototyper
// takes it off its trigger's event, which keeps running for whoever else uses the asset.
#pragma once

#include "common/Event.hpp"
#include "common/Handle.hpp"
#include "framework/VisualPrototyping/VisualActionAbstractTrigger.hpp"
#include "framework/VisualPrototyping/VisualActionBlock.hpp"
#include "platform/scene/Component.hpp"

#include <memory>
#include <vector>

namespace Wren_Framework::VisualPrototyping
{
class VisualPrototyperSubscriber;

class VisualPrototyper final : public platform::Component
{
public:
    std::shared_ptr<VisualActionAbstractTrigger> visualActionTrigger;
    std::vector<VisualActionBlock> actionBlocks;
    // Firings so far: the index of the next block.
    int triggerPressCount = 0;
    // In joining order; a destroyed subscriber is passed over.
    std::vector<Ref<VisualPrototyperSubscriber>> subscribers;

    ~VisualPrototyper() override;

    void onStarted() override;

    // No duplicate check: a subscriber joining twice runs twice per firing.
    void Subscribe(VisualPrototyperSubscriber* visualPrototyperSubscriber);
    // The same trigger (or none for none) is refused with a log line and changes nothing.
    void SwitchTrigger(std::shared_ptr<VisualActionAbstractTrigger> newTrigger);

private:
    void Tick();
    float EvaluateBlockDelay(int index) const;
    void Attach();
    void Detach();

    EventToken tickToken_;
};
} // namespace Wren_Framework::VisualPrototyping
