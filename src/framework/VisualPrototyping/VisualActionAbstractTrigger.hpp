// A settings asset that decides when a prototyper runs its next block. Its watching routine runs
// on the framework's routine host; the asset, its routine and its subscribers are shared by every
// prototyper that names it.
//
// The routines watch the asset's lifetime token: an asset released while its routine waits (one
// created at run time and dropped) ends the routine at its next resumption instead of reaching
// freed memory. A handler of the event may release the asset too (an action switching its
// prototyper to another trigger): the asset then lives until the raising call returns, and the
// routine that raised it checks the token before touching it again.
#pragma once

#include "common/Event.hpp"
#include "framework/VisualPrototyping/VisualActionTriggerData.hpp"
#include "platform/assets/Asset.hpp"

#include <functional>
#include <memory>

namespace Wren_Framework::VisualPrototyping
{
class VisualActionAbstractTrigger : public platform::Asset,
                                    public std::enable_shared_from_this<VisualActionAbstractTrigger>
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
        if (OnVisualActionTriggered.Count() == 0)
            return;
        // The event's own list must outlive its call, whoever lets go of the asset meanwhile.
        std::shared_ptr<VisualActionAbstractTrigger> self = weak_from_this().lock();
        OnVisualActionTriggered.Invoke();
    }
    std::weak_ptr<const int> Life() const { return life_; }

private:
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};
} // namespace Wren_Framework::VisualPrototyping
