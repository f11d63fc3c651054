// Runs routines for the engine: starts them, parks them in one queue per wait kind, resumes them
// at their place in the frame, and ends them when stopped or when their host is destroyed.
//
// A started routine holds a slot of the scheduler's pool; its RoutineHandle names the slot and the
// slot's generation, so a handle to an ended routine is recognised and ignored. Stopping marks the slot free
// at once (every pending wait of the routine and its nested routines goes stale); the coroutine frames are
// destroyed at once when no routine is running, else as soon as the running one suspends, so a routine may
// stop itself or another while it runs.
//
// Steady state allocates nothing: queues are vectors swapped with spare buffers.
#pragma once

#include "common/Handle.hpp"
#include "common/SlotPool.hpp"
#include "platform/routines/Routine.hpp"

#include <cstdint>
#include <vector>

namespace platform
{
class Component;

class RoutineScheduler
{
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Starts `routine` on `host`; an empty routine gives an empty handle.
    RoutineHandle Start(Routine routine, Component& host);
    void Stop(RoutineHandle handle);
    void StopAll(Component& host);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const { return slots_.LiveCount(); }

    // The engine's passes.
    void ResumeFrameWaits(double time, uint64_t frame);
    void ResumePhysicsWaits();
    void ResumeEndOfFrame();

    // Used by the awaiters.
    void Park(WaitKind kind, float seconds, Routine::Handle h);
    void Ready(Routine::Handle h);
    // Called when a nested routine is awaited: runs it inline, returns whether it finished.
    bool RunNested(Routine::Handle child, Routine::Handle parent);

    // Time and frame as of the current pass, for the Seconds wait.
    void SetClock(double time, uint64_t frame)
    {
        time_ = time;
        frame_ = frame;
    }

private:
    struct Slot
    {
        Routine::Handle root;
        Component* host = nullptr;
        // The host's routines form a list through their slots (an empty handle ends it).
        RoutineHandle prevOfHost;
        RoutineHandle nextOfHost;
    };
    struct Waiting
    {
        Routine::Handle h;
        RoutineHandle root; // stale once the routine is stopped
        double wakeTime;    // Seconds only
        uint64_t notBefore; // first frame number it may resume in
    };

    void Resume(const Waiting& w);
    void ResumeTop(const Waiting& w);
    void DrainReady();
    void Finish(RoutineHandle root, bool destroyNow);
    void Reap();
    void ResumeAll(std::vector<Waiting>& queue);

    SlotPool<Slot, RoutineTag> slots_;
    std::vector<Waiting> frameQueue_, physicsQueue_, endQueue_, ready_;
    std::vector<Waiting> spare_;
    std::vector<Routine::Handle> reap_;
    int depth_ = 0; // resumptions on the stack
    bool draining_ = false;
    double time_ = 0;
    uint64_t frame_ = 0;
};

} // namespace platform
