/*
 * Checks that a token cancels its own subscription alone, and that a subscriber may drop itself
 * and add another in the middle of a call.
 */
#include "common/Event.hpp"

#include <gtest/gtest.h>

TEST(Event, TokensUnsubscribeExactlyOneSubscription)
{
    Event<int> e;
    std::vector<int> got;
    auto add = [&](int v) { got.push_back(v); };
    EventToken a = e.Subscribe(add);
    EventToken b = e.Subscribe(add);
    e.Invoke(1);
    EXPECT_EQ(got, (std::vector<int>{1, 1}));
    EXPECT_TRUE(e.Unsubscribe(a));
    EXPECT_FALSE(a) << "the token is spent";
    EXPECT_FALSE(e.Unsubscribe(a));
    e.Invoke(2);
    EXPECT_EQ(got, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(e.Count(), 1u);
    (void)b;
}

TEST(Event, ChangesDuringInvokeAreSafe)
{
    Event<> e;
    int calls = 0;
    EventToken self, late;
    self = e.Subscribe(
        [&]
        {
            ++calls;
            e.Unsubscribe(self);
            late = e.Subscribe([&] { calls += 100; });
        });
    e.Invoke();
    EXPECT_EQ(calls, 1) << "a subscriber added during the call waits for the next one";
    e.Invoke();
    // The first subscriber left during the first call, so only the late one runs: 1 + 100 = 101.
    EXPECT_EQ(calls, 101);
}
