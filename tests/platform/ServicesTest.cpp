/*
 * Checks that an engine makes its service object for a type on first request, returns that object
 * on later requests and destroys it with the engine, counting live objects to see it.
 */
#include "platform/loop/Engine.hpp"

#include <gtest/gtest.h>

namespace
{
struct Tally
{
    int count = 0;
};

struct Tracked
{
    static inline int alive = 0;
    Tracked() { ++alive; }
    ~Tracked() { --alive; }
};
} // namespace

TEST(ServicesTest, EachEngineHasItsOwnInstanceOfEachTypeForItsWholeLife)
{
    {
        platform::Engine a, b;
        ++a.Service<Tally>().count;
        ++a.Service<Tally>().count;
        EXPECT_EQ(a.Service<Tally>().count, 2) << "the same instance on every call";
        EXPECT_EQ(b.Service<Tally>().count, 0) << "two engines in one process never share it";
        EXPECT_EQ(Tracked::alive, 0) << "made on first use only";
        b.Service<Tracked>();
        // A second object here would raise `alive` to 2.
        b.Service<Tracked>();
        EXPECT_EQ(Tracked::alive, 1);
    }
    EXPECT_EQ(Tracked::alive, 0) << "destroyed with its engine";
    platform::Engine later;
    EXPECT_EQ(later.Service<Tally>().count, 0) << "a later engine starts from zero";
}
