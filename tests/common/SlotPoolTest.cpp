/*
 * Checks a pool that hands out reusable slots through handles made of an index and a generation.
 * Acquire and Release each step the slot's generation by one, which makes it odd in use and even
 * when free, so handles from earlier uses no longer match. Values keep their address as the pool
 * grows, and their contents through a release. The tests follow slots through reuse, wrap-around
 * and growth, and count allocations where the build allows it.
 */
#include "common/SlotPool.hpp"

#if TP_COUNTS_ALLOCATIONS
#include "AllocationCounter.hpp"
#endif

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

// Writes a slot's generation directly, so that the wrap at 2^32 can be tested without some two
// billion uses of one slot. It stands outside the unnamed namespace, where a header can name the
// same type.
struct SlotPoolProbe
{
    template <class Pool>
    static void SetGeneration(Pool& pool, uint32_t index, uint32_t generation)
    {
        pool.generations_[index] = generation;
    }
};

namespace
{
struct Thing
{
    std::string name;
    int value = 0;
};
// An empty value type, for a pool of which only the generations are of interest.
struct Nothing
{
};
using Pool = SlotPool<Thing>;
using ThingHandle = Pool::HandleType;

static_assert(!std::is_convertible_v<Handle<struct A>, Handle<struct B>>,
              "handles of different pools do not mix");
// Thing is local to this test, so TweenHandle can match only if the handle type depends on the tag
// and not on the value type.
static_assert(std::is_same_v<SlotPool<Thing, struct TweenTag>::HandleType, TweenHandle>);

TEST(SlotPool, AStaleOrEmptyHandleReadsAsEmpty)
{
    struct Case
    {
        const char* what;
        // Leaves `pool` in some state and returns a handle that must read as empty.
        ThingHandle (*make)(Pool& pool);
    };
    const Case cases[] = {
        {"the empty handle, in an empty pool", [](Pool&) { return ThingHandle{}; }},
        {"the empty handle, while slot 0 is in use",
         [](Pool& pool)
         {
             pool.Acquire();
             return ThingHandle{};
         }},
        {"the empty handle, once slot 0 was used and freed",
         [](Pool& pool)
         {
             pool.Release(pool.Acquire());
             // Index 0 exists by now, so only the generation can show that this handle is empty.
             return ThingHandle{0, 0};
         }},
        {"a released handle",
         [](Pool& pool)
         {
             ThingHandle h = pool.Acquire();
             pool.Release(h);
             return h;
         }},
        {"a released handle whose slot was handed out again",
         [](Pool& pool)
         {
             ThingHandle old = pool.Acquire();
             pool.Release(old);
             ThingHandle now = pool.Acquire();
             EXPECT_EQ(now.index, old.index) << "the freed slot is reused";
             return old;
         }},
        {"a slot's free generation, put in a handle",
         [](Pool& pool)
         {
             ThingHandle h = pool.Acquire();
             pool.Release(h);
             // This is the number Release left in the slot, so comparing generations alone would
             // take the handle for a live one.
             return ThingHandle{h.index, h.generation + 1};
         }},
        {"an index beyond the pool",
         [](Pool& pool) {
             return ThingHandle{pool.Size() + 5, 1};
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Pool pool;
        ThingHandle h = c.make(pool);
        // Taken before the stale Release: returning false is not enough, the call must also leave
        // the slot's present user and the count alone.
        const uint32_t live = pool.LiveCount();
        EXPECT_FALSE(pool.IsLive(h));
        EXPECT_EQ(pool.Get(h), nullptr);
        EXPECT_FALSE(pool.Release(h)) << "a stale handle releases nothing";
        EXPECT_EQ(pool.LiveCount(), live);
        for (uint32_t i = 0; i < pool.Size(); ++i)
        {
            if (pool.InUse(i))
            {
                EXPECT_TRUE(pool.IsLive(pool.HandleAt(i))) << "the slot's own handle still works";
            }
        }
    }
}

TEST(SlotPool, HandlesNameTheirOwnSlotAndFreedSlotsComeBackLastFreedFirst)
{
    Pool pool;
    ThingHandle h[4];
    for (int i = 0; i < 4; ++i)
    {
        h[i] = pool.Acquire();
        ASSERT_TRUE(h[i]);
        pool.Get(h[i])->value = i;
    }
    EXPECT_EQ(pool.LiveCount(), 4u);
    pool.Release(h[1]);
    pool.Release(h[3]);
    EXPECT_EQ(pool.LiveCount(), 2u);
    EXPECT_EQ(pool.Get(h[2])->value, 2);
    // Slots 1 and 3 were freed in that order, so 3 comes back first, then 1, and the third Acquire
    // has to add index 4.
    EXPECT_EQ(pool.Acquire().index, h[3].index);
    EXPECT_EQ(pool.Acquire().index, h[1].index);
    EXPECT_EQ(pool.Acquire().index, 4u) << "no free slot left: a new one";
    EXPECT_EQ(pool.Size(), 5u);
}

TEST(SlotPool, GenerationsWrapWithoutEverHandingOutTheEmptyOne)
{
    Pool pool;
    ThingHandle first = pool.Acquire();
    pool.Release(first);
    // From here Acquire gives 0xffffffff, Release wraps to 0, and the next Acquire gives 1,
    // skipping 0 as a live value.
    SlotPoolProbe::SetGeneration(pool, first.index, 0xfffffffeu); // free, one use before the wrap

    ThingHandle last = pool.Acquire();
    EXPECT_EQ(last.generation, 0xffffffffu);
    ASSERT_TRUE(pool.Release(last));
    EXPECT_FALSE(pool.IsLive(ThingHandle{last.index, 0})) << "the free generation at the wrap is 0";
    ThingHandle wrapped = pool.Acquire();
    EXPECT_EQ(wrapped.index, last.index);
    EXPECT_TRUE(wrapped.IsSet()) << "a live handle is never the empty one";
    EXPECT_TRUE(pool.IsLive(wrapped));
    EXPECT_FALSE(pool.IsLive(last));
    EXPECT_FALSE(pool.IsLive(ThingHandle{}));
}

TEST(SlotPool, ValuesStayPutWhileThePoolGrowsAndKeepWhatTheirLastUserLeft)
{
    Pool pool;
    ThingHandle first = pool.Acquire();
    Thing* address = pool.Get(first);
    address->name = "first";
    // Enough new slots to force growth; storage that moved would leave `address` dangling.
    for (int i = 0; i < 2000; ++i)
        pool.Acquire();
    EXPECT_EQ(pool.Get(first), address) << "growing never moves a value";
    EXPECT_EQ(address->name, "first");

    pool.Release(first);
    ThingHandle again = pool.Acquire();
    EXPECT_EQ(pool.Get(again), address);
    EXPECT_EQ(pool.Get(again)->name, "first") << "the owner resets what it needs";
}

TEST(SlotPool, AfterReserveNothingIsAllocated)
{
#if !TP_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted in this build";
#else
    Pool pool;
    SlotPool<Nothing> generationsOnly;
    pool.Reserve(600);
    generationsOnly.Reserve(600);
    const uint64_t before = bench::Allocations();
    std::vector<ThingHandle> held;
    // Reserved between the two counts, so the vector's one allocation falls into reserved - before
    // and not into the loop's count.
    held.reserve(600);
    const uint64_t reserved = bench::Allocations();
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 600; ++i)
        {
            held.push_back(pool.Acquire());
            generationsOnly.Acquire();
        }
        // Freeing the even entries first and the odd ones later gives the free list a mixed order
        // for the next round.
        for (size_t i = 0; i < held.size(); i += 2)
            pool.Release(held[i]);
        // These handles were not kept; HandleAt gives the current one for each slot.
        for (uint32_t i = 0; i < generationsOnly.Size(); ++i)
            generationsOnly.Release(generationsOnly.HandleAt(i));
        for (size_t i = 1; i < held.size(); i += 2)
            pool.Release(held[i]);
        held.clear();
    }
    EXPECT_EQ(bench::Allocations() - reserved, 0u);
    EXPECT_EQ(reserved - before, 1u) << "only the test's own vector";
#endif
}
} // namespace
