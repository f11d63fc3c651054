/*
 * Undelayed leading actions run inside the caller's own call; the rest go to a coroutine that
 * finds the block through a shared RunState instead of a stored `this`. Moving a block repoints
 * that state, while destroying or assigning over one first passes its contents to any routine
 * still waiting.
 */
#include "framework/VisualPrototyping/VisualActionBlock.hpp"

#include "framework/MB_Utilities.hpp"

#include <utility>

namespace Wren_Framework::VisualPrototyping
{
// The copy takes the actions and the cursor but not run_: a waiting routine stays with the
// original, and the copy makes its own state at its first delayed execution.
VisualActionBlock::VisualActionBlock(const VisualActionBlock& other)
    : actionBlock(other.actionBlock), currentActionIndex(other.currentActionIndex)
{
}

VisualActionBlock::VisualActionBlock(VisualActionBlock&& other) noexcept
    : actionBlock(std::move(other.actionBlock)), currentActionIndex(other.currentActionIndex),
      run_(std::move(other.run_))
{
    // Without this a waiting routine would wake up with a pointer to the moved-from block.
    if (run_)
        run_->block = this;
}

VisualActionBlock& VisualActionBlock::operator=(const VisualActionBlock& other)
{
    if (this != &other)
    {
        // Has to come before the members are overwritten, or a waiting routine would go on with
        // the new actions instead of those it was started for.
        LeaveToRoutines();
        actionBlock = other.actionBlock;
        currentActionIndex = other.currentActionIndex;
    }
    return *this;
}

VisualActionBlock& VisualActionBlock::operator=(VisualActionBlock&& other) noexcept
{
    if (this != &other)
    {
        LeaveToRoutines();
        actionBlock = std::move(other.actionBlock);
        currentActionIndex = other.currentActionIndex;
        run_ = std::move(other.run_);
        if (run_)
            run_->block = this;
    }
    return *this;
}

VisualActionBlock::~VisualActionBlock()
{
    LeaveToRoutines();
}

void VisualActionBlock::LeaveToRoutines() noexcept
{
    if (!run_)
        return;
    // A count of 1 is the block's own reference, so no routine is left to need the contents.
    if (run_.use_count() > 1)
    {
        // The new block has no run_ of its own, so the state owning it forms no cycle and both go
        // when the last routine lets go.
        auto remains = std::make_unique<VisualActionBlock>();
        remains->actionBlock = std::move(actionBlock);
        remains->currentActionIndex = currentActionIndex;
        run_->block = remains.get();
        run_->remains = std::move(remains);
    }
    run_.reset();
}

float VisualActionBlock::MaxBlockDelay() const
{
    float max = 0;
    for (const VisualAction& a : actionBlock)
        if (a.ActionDelay() > max)
            max = a.ActionDelay();
    return max;
}

VisualActionBlock::VisualActionBlockDelaySearchData VisualActionBlock::DetermineRoutineUse() const
{
    // Anything unequal to zero counts as a delay, negative values and NaN included. Delays 0, 1,
    // 0, 2 give {true, 1}, so only action 0 runs at once.
    for (size_t i = 0; i < actionBlock.size(); ++i)
        if (actionBlock[i].ActionDelay() != 0.0f)
            return {true, static_cast<int>(i)};
    return {false, -1};
}

void VisualActionBlock::ExecuteActionBlock()
{
    const VisualActionBlockDelaySearchData search = DetermineRoutineUse();
    const int undelayed = search.hasDelay ? search.delayActionIndex : static_cast<int>(actionBlock.size());
    for (int i = 0; i < undelayed; ++i)
        actionBlock[i].InvokeVisualAction();
    if (!search.hasDelay)
        return;
    // Set before the routine starts, since the routine takes its first index from here.
    currentActionIndex = search.delayActionIndex;
    if (!run_)
    {
        run_ = std::make_shared<RunState>();
        run_->block = this;
    }
    MB_Utilities::StartHostCoroutine(ExecuteActionBlockRoutine(run_));
}

platform::Routine VisualActionBlock::ExecuteActionBlockRoutine(std::shared_ptr<RunState> state)
{
    // Kept in a local across the wait, so the action run afterwards is the one whose delay was
    // waited for, even if another execution moves the cursor meanwhile.
    const int index = state->block->currentActionIndex;
    if (index < 0 || index >= static_cast<int>(state->block->actionBlock.size()))
        co_return;
    co_await platform::Seconds(state->block->actionBlock[index].ActionDelay());
    // The block may have moved, or left its contents to this routine, while it waited.
    VisualActionBlock& block = *state->block;
    // The list may have been shortened during the wait, so the upper bound is tested again.
    if (index < static_cast<int>(block.actionBlock.size()))
        block.actionBlock[index].InvokeVisualAction();
    ++block.currentActionIndex;
    // Each action gets a nested routine; with four actions and a start at 1 the cursor goes 1, 2,
    // 3, and 4 ends the chain.
    co_await ExecuteActionBlockRoutine(state);
}
} // namespace Wren_Framework::VisualPrototyping
