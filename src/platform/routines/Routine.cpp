#include "platform/routines/Routine.hpp"

#include "platform/routines/RoutineScheduler.hpp"

namespace platform
{
void Routine::Reset()
{
    if (h_)
    {
        h_.destroy();
        h_ = {};
    }
}

bool Routine::await_suspend(Handle parent)
{
    RoutinePromise& child = h_.promise();
    const RoutinePromise& p = parent.promise();
    child.scheduler = p.scheduler;
    child.root = p.root;
    child.parent = parent;
    // Suspend the parent only when the child is still running after its inline start.
    return !p.scheduler->RunNested(h_, parent);
}

void RoutinePromise::FinalAwaiter::await_suspend(Routine::Handle h) noexcept
{
    RoutinePromise& p = h.promise();
    if (p.parent && !p.runningInline)
        p.scheduler->Ready(p.parent);
}

void WaitAwaiter::await_suspend(Routine::Handle h)
{
    h.promise().scheduler->Park(kind_, seconds_, h);
}
} // namespace platform
