// A settings asset that decides when a prototyper runs its next block. Its watching routine runs
// on the framework's routine host; the asset, its routine and its subscribers are shared by every
// prototyper that names it.
//
// The routines watch the asset's lifetime token: an asset released while its routine waits (one
// created at run time and dropped) ends the routine at its next resumption instead of reaching
// freed memory.
#pragma once

#include "common/Event.hpp"
#include "framework/VisualPrototyping/VisualActionTriggerData.hpp"
#include "platform/assets/Asset.hpp"

#include <functional>
#include <memory>

namespace Wren_Framework::VisualPrototyping
{
class VisualActionAbstractTrigger : public platform::Asset
{
public:
    using OnVisualActionTriggeredEventHandler = std::function<void()>;

    Event<> OnVisualActionTriggered;

    virtual void StartTracking() = 0;
    virtual void Dispose() = 0;
    virtual void UpdateData(const VisualActionTriggerData& data) = 0;

protected:
    void InvokeVisualActionEvent()
    {
        if (OnVisualActionTriggered.Count() > 0)
            OnVisualActionTriggered.Invoke();
    }
    std::weak_ptr<const int> Life() const { return life_; }

private:
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};
} // namespace Wren_Framework::VisualPrototyping
