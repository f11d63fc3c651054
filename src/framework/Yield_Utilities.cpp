/*
 * Creates wait objects on first request and hands out references to the stored ones from then on.
 */
#include "framework/Yield_Utilities.hpp"

#include <cmath>

namespace Wren_Framework
{
// Starts with room for InitialCapacity buckets, which puts off early rehashing.
Yield_Utilities::Table Yield_Utilities::timeInterval(InitialCapacity);
std::optional<platform::WaitAwaiter> Yield_Utilities::endOfFrame;
std::optional<platform::WaitAwaiter> Yield_Utilities::physicsStep;
std::deque<platform::WaitAwaiter> Yield_Utilities::nanIntervals;

platform::WaitAwaiter& Yield_Utilities::EndOfFrame()
{
    if (!endOfFrame)
        endOfFrame.emplace(platform::EndOfFrame());
    return *endOfFrame;
}

platform::WaitAwaiter& Yield_Utilities::PhysicsStep()
{
    if (!physicsStep)
        physicsStep.emplace(platform::NextPhysicsStep());
    return *physicsStep;
}

platform::WaitAwaiter& Yield_Utilities::Get(float seconds)
{
    // A NaN key would never be found again, so it must not reach the table.
    if (std::isnan(seconds))
        return nanIntervals.emplace_back(platform::Seconds(seconds));
    auto it = timeInterval.find(seconds);
    if (it == timeInterval.end())
        it = timeInterval.emplace(seconds, platform::Seconds(seconds)).first;
    // References into an unordered_map survive rehashing, so earlier callers' waits remain valid
    // as durations are added.
    return it->second;
}

size_t Yield_Utilities::CachedIntervalCount()
{
    return timeInterval.size() + nanIntervals.size();
}
} // namespace Wren_Framework
