/*
 * Joins a prototyper once on creation and afterwards only answers its calls, running or measuring
 * the block at the index it is given.
 */
#include "framework/VisualPrototyping/VisualPrototyperSubscriber.hpp"

#include "framework/VisualPrototyping/VisualPrototyper.hpp"
#include "platform/scene/Scene.hpp"

namespace Wren_Framework::VisualPrototyping
{
void VisualPrototyperSubscriber::onCreated()
{
    // The search is not repeated, so a prototyper that appears later is not joined.
    if (VisualPrototyper* prototyper = GetScene().FindObjectOfType<VisualPrototyper>())
        prototyper->Subscribe(this);
}

void VisualPrototyperSubscriber::ExecuteSubscriberActionBlock(int index)
{
    if (index >= 0 && index < static_cast<int>(visualActions.size()))
        visualActions[index].ExecuteActionBlock();
}

float VisualPrototyperSubscriber::GetMaxBlockDelay(int index) const
{
    if (index >= 0 && index < static_cast<int>(visualActions.size()))
        return visualActions[index].MaxBlockDelay();
    // Leaves the prototyper's maximum unchanged, as that starts from at least 0.
    return 0;
}
} // namespace Wren_Framework::VisualPrototyping
