// Shared wait objects, so that waiting allocates nothing after the first time: one per kind and
// one per distinct duration, kept for the whole process (a wait holds no engine state).
//
//     co_await Yield_Utilities::Get(0.5f);
//     co_await Yield_Utilities::EndOfFrame();
//
// Durations are keys compared as floats: 0 and -0 share a wait; a NaN never equals anything, so
// each Get(NaN) makes a wait of its own (which, like every duration that is not positive, waits
// one frame). NaN waits are kept apart from the table, whose comparison must stay an equivalence.
#pragma once

#include "platform/routines/Routine.hpp"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>

namespace Wren_Framework
{
class Yield_Utilities
{
public:
    // Equality and hash of the duration table, in agreement: equal as floats.
    struct FloatComparer
    {
        bool operator()(float a, float b) const { return a == b; }
        size_t operator()(float key) const
        {
            // Both zeros hash alike because they compare equal.
            return std::hash<float>{}(key == 0.0f ? 0.0f : key);
        }
    };

    static platform::WaitAwaiter& EndOfFrame();
    static platform::WaitAwaiter& PhysicsStep();
    // The shared wait for exactly `seconds`; entries are never removed.
    static platform::WaitAwaiter& Get(float seconds);

    // Waits made by Get so far, one per distinct duration plus one per NaN asked for.
    static size_t CachedIntervalCount();

    Yield_Utilities() = delete;

private:
    static constexpr size_t InitialCapacity = 100;
    using Table = std::unordered_map<float, platform::WaitAwaiter, FloatComparer, FloatComparer>;

    static Table timeInterval;
    static std::optional<platform::WaitAwaiter> endOfFrame;
    static std::optional<platform::WaitAwaiter> physicsStep;
    // Like the table's entries, these keep their addresses as more are added.
    static std::deque<platform::WaitAwaiter> nanIntervals;
};
} // namespace Wren_Framework
