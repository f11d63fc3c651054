/*
 * Checks the bounds of the random ranges, half-open for integers and closed for floats, and that
 * equal seeds give equal sequences.
 */
#include "common/Random.hpp"

#include <gtest/gtest.h>

#include <set>

TEST(Random, IntegerRangeExcludesTheUpperBound)
{
    Random r(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i)
    {
        int v = r.Range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
    EXPECT_EQ(r.Range(5, 5), 5) << "equal bounds give the lower";
    EXPECT_EQ(r.Range(0, 1), 0);
    for (int i = 0; i < 200; ++i)
    {
        int v = r.Range(7, 3); // reversed: (3, 7]
        ASSERT_GT(v, 3);
        ASSERT_LE(v, 7);
    }
}

TEST(Random, FloatRangeIncludesBothBounds)
{
    Random r(7);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 20000; ++i)
    {
        float v = r.Range(-2.0f, 2.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 2.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Evenly spread over a width of 4, 20000 draws put about 50 in the outermost 0.01 at each end.
    EXPECT_LT(lo, -1.99f);
    EXPECT_GT(hi, 1.99f);
    EXPECT_EQ(r.Range(3.5f, 3.5f), 3.5f);
}

TEST(Random, SameSeedSameSequence)
{
    Random a(123), b(123), c(124);
    bool differs = false;
    for (int i = 0; i < 100; ++i)
    {
        uint32_t x = a.NextU32();
        EXPECT_EQ(x, b.NextU32());
        // Seeds 123 and 124 may agree on a single draw, so a difference anywhere in the 100 is
        // enough.
        differs |= x != c.NextU32();
    }
    EXPECT_TRUE(differs);
}
