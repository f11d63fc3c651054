/*
 * Checks a cache of awaitable waits, first by comparing the addresses it returns and then by
 * letting several routines await the same object. A wait is looked up by its duration, so equal
 * durations share one. The cache is static and outlives a test, hence sizes are compared with an
 * earlier reading and not with fixed numbers.
 */
#include "../platform/EngineFixture.hpp"

#include "framework/Yield_Utilities.hpp"

#include <cmath>
#include <limits>

using namespace platform;
using Wren_Framework::Yield_Utilities;

namespace
{
// Both pointers are used after the wait, so what they point to must outlive the routine.
Routine WaitShared(float seconds, std::vector<double>* at, const FrameTime* time)
{
    co_await Yield_Utilities::Get(seconds);
    at->push_back(time->time);
}

using FrameworkYield = testing_support::EngineTest;
} // namespace

TEST(FrameworkYieldCache, OneWaitPerDurationAndKind)
{
    EXPECT_EQ(&Yield_Utilities::Get(0.5f), &Yield_Utilities::Get(0.5f));
    EXPECT_NE(&Yield_Utilities::Get(0.5f), &Yield_Utilities::Get(0.25f));
    EXPECT_EQ(&Yield_Utilities::Get(0.0f), &Yield_Utilities::Get(-0.0f)) << "0 and -0 compare equal";
    EXPECT_EQ(&Yield_Utilities::EndOfFrame(), &Yield_Utilities::EndOfFrame());
    EXPECT_EQ(&Yield_Utilities::PhysicsStep(), &Yield_Utilities::PhysicsStep());

    const size_t before = Yield_Utilities::CachedIntervalCount();
    Yield_Utilities::Get(0.5f);
    EXPECT_EQ(Yield_Utilities::CachedIntervalCount(), before);
}

TEST(FrameworkYieldCache, EachNaNDurationGetsAWaitOfItsOwn)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const size_t before = Yield_Utilities::CachedIntervalCount();
    WaitAwaiter& first = Yield_Utilities::Get(nan);
    WaitAwaiter& second = Yield_Utilities::Get(nan);
    EXPECT_NE(&first, &second);
    // NaN isn't equal even to itself, so a lookup can't find the earlier entry and each call adds
    // one.
    EXPECT_EQ(Yield_Utilities::CachedIntervalCount(), before + 2);
}

TEST_F(FrameworkYield, RoutinesShareAWaitAndEachWakesOnTime)
{
    std::vector<double> at;
    Component& host = Make("Host").AddComponent<Component>();
    host.StartRoutine(WaitShared(0.5f, &at, &engine.Time()));
    host.StartRoutine(WaitShared(0.5f, &at, &engine.Time()));
    host.StartRoutine(WaitShared(std::nanf(""), &at, &engine.Time()));
    Frames(3, 0.25f);
    // The NaN routine was started last but wakes first, at 0.25. The two sharing a wait both wake
    // at 0.5, so neither disturbs the other's timing.
    EXPECT_EQ(at, (std::vector<double>{0.25, 0.5, 0.5})) << "a NaN duration waits one frame";
}
