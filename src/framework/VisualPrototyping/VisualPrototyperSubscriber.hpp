// Blocks of its own that run in step with the scene's prototyper: block i on the prototyper's
// firing i. It joins the first active prototyper found when it is created, or none.
#pragma once

#include "framework/VisualPrototyping/VisualActionBlock.hpp"
#include "platform/scene/Component.hpp"

#include <vector>

namespace Wren_Framework::VisualPrototyping
{
class VisualPrototyperSubscriber final : public platform::Component
{
public:
    std::vector<VisualActionBlock> visualActions;

    void onCreated() override;

    // An index past the last block runs nothing.
    void ExecuteSubscriberActionBlock(int index);
    // 0 past the last block.
    float GetMaxBlockDelay(int index) const;
};
} // namespace Wren_Framework::VisualPrototyping
