// What a trigger may be told after each firing it caused.
#pragma once

namespace Wren_Framework::VisualPrototyping
{
class VisualActionTriggerData
{
public:
    virtual ~VisualActionTriggerData() = default;
};

class VisualActionTimerTriggerData final : public VisualActionTriggerData
{
public:
    // Seconds the next tick should wait on top of the timer's own interval.
    float blockDelay;
    explicit VisualActionTimerTriggerData(float blockDelay) : blockDelay(blockDelay) {}
};
} // namespace Wren_Framework::VisualPrototyping
