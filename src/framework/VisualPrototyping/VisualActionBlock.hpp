// An ordered list of actions: run at once up to the first delayed one, then one by one by a
// routine on the framework's routine host, each after its own delay counted from the previous
// action's run.
//
//     delays 0, 1, 0, 2  ->  t = 0, 1, 1 + one frame, 3 + one frame
//
// The block keeps one cursor, currentActionIndex, for all its executions. The routine outlives
// whatever started the block (the host survives scene loads): when the block itself goes away
// while its routine waits (its component was destroyed, or the array holding it grew and moved
// it), the routine carries on with what the block held, never with freed memory.
#pragma once

#include "framework/VisualPrototyping/VisualAction.hpp"
#include "platform/routines/Routine.hpp"

#include <memory>
#include <vector>

namespace Wren_Framework::VisualPrototyping
{
class VisualActionBlock
{
public:
    struct VisualActionBlockDelaySearchData
    {
        bool hasDelay;
        int delayActionIndex;
        VisualActionBlockDelaySearchData(bool hasDelay, int index)
            : hasDelay(hasDelay), delayActionIndex(index)
        {
        }
    };

    std::vector<VisualAction> actionBlock;
    // The next action the routine runs.
    int currentActionIndex = 0;

    VisualActionBlock() = default;
    VisualActionBlock(const VisualActionBlock& other);
    VisualActionBlock(VisualActionBlock&& other) noexcept;
    VisualActionBlock& operator=(const VisualActionBlock& other);
    VisualActionBlock& operator=(VisualActionBlock&& other) noexcept;
    ~VisualActionBlock();

    // The longest single delay of the block (not their sum), at least 0; NaN is passed over.
    float MaxBlockDelay() const;
    void ExecuteActionBlock();

private:
    // What a running routine holds: the block while it lives, then the block's remains.
    struct RunState
    {
        VisualActionBlock* block = nullptr;
        std::unique_ptr<VisualActionBlock> remains;
    };

    VisualActionBlockDelaySearchData DetermineRoutineUse() const;
    static platform::Routine ExecuteActionBlockRoutine(std::shared_ptr<RunState> state);
    // Hands a waiting routine the block's contents before they are replaced or destroyed.
    void LeaveToRoutines() noexcept;

    std::shared_ptr<RunState> run_;
};
} // namespace Wren_Framework::VisualPrototyping
