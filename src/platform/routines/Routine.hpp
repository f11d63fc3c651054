// Routines: C++20 coroutines resumed by the engine's frame loop.
//
//     Routine Blink(Ref<GameObject> target) {
//         while (true) {
//             co_await Seconds(0.5f);
//             if (!target) co_return;
//             target->SetActive(!target->ActiveSelf());
//         }
//     }
//     RoutineHandle h = StartRoutine(Blink(Ref<GameObject>(&obj)));
//
// Starting runs the routine at once up to its first wait. The waits: NextFrame() (step 5 of the
// next frame), Seconds(s) (step 5 of the first later frame whose time has reached the start time
// plus s), EndOfFrame() (step 10 of this frame), NextPhysicsStep() (after the trigger events of
// the next physics step), and `co_await Nested(...)`, which runs the nested routine inline and
// continues when it ends.
//
// Write routines as member functions or free functions taking arguments by value or as Ref<T>;
// never as a lambda with captures (the lambda dies before the routine does). Build awaiters only
// through the functions below, and await into locals before using the results in a braced list.
// Repeat with a loop, not by awaiting a fresh routine of the same kind at the end of each round:
// every round would nest one more frame, all held until the chain ends.
//
// Nested routines do not rely on symmetric transfer (not a tail call on g++ 12 at -O0/-O1 or with
// AddressSanitizer): awaiting one resumes it inline and carries on at once when it already
// finished; one that finishes later hands its parent to the scheduler's ready queue.
#pragma once

#include "common/Handle.hpp"
#include "platform/routines/Coroutine.hpp"
#include "platform/scene/ObjectPool.hpp"

#include <cstdint>
#include <exception>
#include <utility>

namespace platform
{
class RoutineScheduler;
struct RoutinePromise;

class Routine
{
public:
    using promise_type = RoutinePromise;
    using Handle = coro::coroutine_handle<RoutinePromise>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept
    {
        if (this != &o)
        {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(h_); }
    Handle Release() { return std::exchange(h_, {}); }

    // Awaiting a routine runs it as a nested routine of the awaiting one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    void Reset();
    Handle h_;
};

// Where a suspended routine waits; the scheduler keeps one queue per kind.
enum class WaitKind : uint8_t
{
    Frame,
    Seconds,
    EndOfFrame,
    PhysicsStep,
};

struct RoutinePromise
{
    RoutineScheduler* scheduler = nullptr;
    // The top-level routine this one belongs to: when it is stopped every pending wait of its
    // nested routines goes stale with it.
    RoutineHandle root;
    coro::coroutine_handle<RoutinePromise> parent; // set while a parent awaits this routine
    bool runningInline = false;                    // inside the parent's co_await, not resumed later

    // Frames beside the objects that run them: a park resumes a thousand of them a frame.
    static void* operator new(std::size_t size) { return object_pool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { object_pool::Free(p, size); }

    Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter
    {
        bool await_ready() const noexcept { return false; }
        void await_suspend(Routine::Handle h) noexcept;
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
};

// An awaitable wait; made by the functions below.
class WaitAwaiter
{
public:
    WaitAwaiter(WaitKind kind, float seconds) : kind_(kind), seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}

private:
    WaitKind kind_;
    float seconds_;
};

inline WaitAwaiter NextFrame()
{
    return WaitAwaiter(WaitKind::Frame, 0.0f);
}
// A duration that is not positive (or not a number) waits one frame.
inline WaitAwaiter Seconds(float seconds)
{
    return WaitAwaiter(WaitKind::Seconds, seconds);
}
inline WaitAwaiter EndOfFrame()
{
    return WaitAwaiter(WaitKind::EndOfFrame, 0.0f);
}
inline WaitAwaiter NextPhysicsStep()
{
    return WaitAwaiter(WaitKind::PhysicsStep, 0.0f);
}

} // namespace platform
