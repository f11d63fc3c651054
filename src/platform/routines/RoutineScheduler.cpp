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

RoutineScheduler::RoutineScheduler()
{
    slots_.resize(1); // slot 0 is the empty handle
    slots_[0].generation = 0;
}

RoutineScheduler::~RoutineScheduler()
{
    for (size_t i = 1; i < slots_.size(); ++i)
        if (slots_[i].root)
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

    uint32_t index;
    if (!freeSlots_.empty())
    {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    }
    else
    {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        slots_.back().generation = 0;
    }
    Slot& s = slots_[index];
    s.generation++; // odd: in use
    s.root = h;
    s.host = &host;
    s.prevOfHost = 0;
    s.nextOfHost = host.routineHead_;
    if (host.routineHead_)
        slots_[host.routineHead_].prevOfHost = index;
    host.routineHead_ = index;
    ++running_;

    RoutinePromise& p = h.promise();
    p.scheduler = this;
    p.rootSlot = index;
    p.rootGeneration = s.generation;
    RoutineHandle handle{index, s.generation};
    ResumeTop({h, index, s.generation, -1.0, 0});
    return handle;
}

void RoutineScheduler::Stop(RoutineHandle handle)
{
    if (handle.slot == 0 || !IsLive(handle.slot, handle.generation))
        return;
    Finish(handle.slot, false);
}

void RoutineScheduler::StopAll(Component& host)
{
    while (host.routineHead_)
    {
        uint32_t slot = host.routineHead_;
        Finish(slot, false);
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const
{
    return handle.slot != 0 && IsLive(handle.slot, handle.generation);
}

void RoutineScheduler::Finish(uint32_t index, bool /*done*/)
{
    Slot& s = slots_[index];
    Routine::Handle h = s.root;
    s.root = {};
    s.generation++; // even: free; every pending wait of this routine is stale now

    // Unlink from the host's list.
    if (s.host)
    {
        if (s.prevOfHost)
            slots_[s.prevOfHost].nextOfHost = s.nextOfHost;
        else
            s.host->routineHead_ = s.nextOfHost;
        if (s.nextOfHost)
            slots_[s.nextOfHost].prevOfHost = s.prevOfHost;
    }
    s.host = nullptr;
    s.prevOfHost = s.nextOfHost = 0;
    freeSlots_.push_back(index);
    --running_;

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
    if (!IsLive(w.slot, w.generation))
        return;
    ++depth_;
    w.h.resume();
    --depth_;
    if (IsLive(w.slot, w.generation) && slots_[w.slot].root.done())
        Finish(w.slot, true);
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
    ready_.push_back({h, p.rootSlot, p.rootGeneration, -1.0, 0});
}

void RoutineScheduler::Park(WaitKind kind, float seconds, Routine::Handle h)
{
    const RoutinePromise& p = h.promise();
    Waiting w{h, p.rootSlot, p.rootGeneration, -1.0, frame_ + 1};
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
        if (!IsLive(w.slot, w.generation))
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
