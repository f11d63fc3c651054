#include "platform/routines/RoutineScheduler.hpp"

#include "platform/scene/Component.hpp"

#include <cmath>

namespace platform
{
namespace
{
// Frame time is summed in double from float frame durations; a wait that lands within this of
// its wake time is due.
constexpr double WakeSlack = 1e-6;
} // namespace

RoutineScheduler::RoutineScheduler() = default;

RoutineScheduler::~RoutineScheduler()
{
    for (uint32_t i = 0; i < slots_.Size(); ++i)
        if (slots_.InUse(i) && slots_[i].root)
        {
            slots_[i].root.destroy();
            slots_[i].root = {};
        }
    for (auto h : reap_)
        h.destroy();
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component& host)
{
    if (!routine.Valid())
        return {};
    Routine::Handle h = routine.Release();

    RoutineHandle handle = slots_.Acquire();
    Slot& s = slots_[handle.index];
    s.root = h;
    s.host = &host;
    s.prevOfHost = {};
    s.nextOfHost = host.routineHead_;
    if (host.routineHead_)
        slots_[host.routineHead_.index].prevOfHost = handle;
    host.routineHead_ = handle;

    RoutinePromise& p = h.promise();
    p.scheduler = this;
    p.root = handle;
    ResumeTop({h, handle, -1.0, 0});
    return handle;
}

void RoutineScheduler::Stop(RoutineHandle handle)
{
    if (!slots_.IsLive(handle))
        return;
    Finish(handle, false);
}

void RoutineScheduler::StopAll(Component& host)
{
    while (host.routineHead_)
        Finish(host.routineHead_, false);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const
{
    return slots_.IsLive(handle);
}

void RoutineScheduler::Finish(RoutineHandle root, bool /*done*/)
{
    Slot& s = slots_[root.index];
    Routine::Handle h = s.root;
    s.root = {};
    slots_.Release(root); // every pending wait of this routine is stale now

    // Unlink from the host's list.
    if (s.host)
    {
        if (s.prevOfHost)
            slots_[s.prevOfHost.index].nextOfHost = s.nextOfHost;
        else
            s.host->routineHead_ = s.nextOfHost;
        if (s.nextOfHost)
            slots_[s.nextOfHost.index].prevOfHost = s.prevOfHost;
    }
    s.host = nullptr;
    s.prevOfHost = s.nextOfHost = {};

    // A frame may be on the stack right now (a routine stopping itself): destroy it only when no
    // routine is running.
    if (depth_ == 0)
        h.destroy();
    else
        reap_.push_back(h);
}

void RoutineScheduler::Reap()
{
    while (!reap_.empty())
    {
        Routine::Handle h = reap_.back();
        reap_.pop_back();
        h.destroy();
    }
}

void RoutineScheduler::Resume(const Waiting& w)
{
    if (!slots_.IsLive(w.root))
        return;
    ++depth_;
    // A copy: the browser toolchain's coroutine_handle has no const resume().
    Routine::Handle h = w.h;
    h.resume();
    --depth_;
    if (slots_.IsLive(w.root) && slots_[w.root.index].root.done())
        Finish(w.root, true);
}

void RoutineScheduler::ResumeTop(const Waiting& w)
{
    Resume(w);
    DrainReady();
    if (depth_ == 0 && !reap_.empty())
        Reap();
}

void RoutineScheduler::DrainReady()
{
    // Parents whose nested routine just finished; resuming one may finish another. Only the
    // outermost drain walks the queue: an inner one would resume a parent that is running.
    if (draining_)
        return;
    draining_ = true;
    for (size_t i = 0; i < ready_.size(); ++i)
    {
        Waiting w = ready_[i];
        Resume(w);
    }
    ready_.clear();
    draining_ = false;
}

bool RoutineScheduler::RunNested(Routine::Handle child, Routine::Handle /*parent*/)
{
    RoutinePromise& p = child.promise();
    p.runningInline = true;
    ++depth_;
    child.resume();
    --depth_;
    p.runningInline = false;
    if (child.done())
    {
        p.parent = {};
        return true;
    }
    return false;
}

void RoutineScheduler::Ready(Routine::Handle h)
{
    const RoutinePromise& p = h.promise();
    ready_.push_back({h, p.root, -1.0, 0});
}

void RoutineScheduler::Park(WaitKind kind, float seconds, Routine::Handle h)
{
    const RoutinePromise& p = h.promise();
    Waiting w{h, p.root, -1.0, frame_ + 1};
    switch (kind)
    {
    case WaitKind::Seconds:
        if (seconds > 0.0f && std::isfinite(seconds))
            w.wakeTime = time_ + double(seconds);
        frameQueue_.push_back(w);
        break;
    case WaitKind::Frame:
        frameQueue_.push_back(w);
        break;
    case WaitKind::EndOfFrame:
        endQueue_.push_back(w);
        break;
    case WaitKind::PhysicsStep:
        physicsQueue_.push_back(w);
        break;
    }
}

void RoutineScheduler::ResumeFrameWaits(double time, uint64_t frame)
{
    SetClock(time, frame);
    spare_.swap(frameQueue_);
    for (const Waiting& w : spare_)
    {
        if (!slots_.IsLive(w.root))
            continue;
        bool due = frame >= w.notBefore && (w.wakeTime < 0 || time + WakeSlack >= w.wakeTime);
        if (due)
            ResumeTop(w);
        else
            frameQueue_.push_back(w);
    }
    spare_.clear();
}

void RoutineScheduler::ResumeAll(std::vector<Waiting>& queue)
{
    spare_.swap(queue);
    for (const Waiting& w : spare_)
        ResumeTop(w);
    spare_.clear();
}

void RoutineScheduler::ResumePhysicsWaits()
{
    ResumeAll(physicsQueue_);
}

void RoutineScheduler::ResumeEndOfFrame()
{
    ResumeAll(endQueue_);
}

} // namespace platform
