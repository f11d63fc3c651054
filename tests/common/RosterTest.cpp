/*
 * Checks a list that keeps each member's position in the member itself and visits members in
 * joining order, even while visits add, remove or clear. Leaving opens a hole instead of moving
 * the others; a later join or non-const walk closes the holes and renumbers the places, but not
 * while a walk is under way. Walk() records the names visited and runs the onVisit hooks, through
 * which the tests change the roster from inside a walk.
 */
#include "common/Roster.hpp"

#if TP_COUNTS_ALLOCATIONS
#include "AllocationCounter.hpp"
#endif

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
struct Member
{
    char name = '?';
    // Written by the roster: the member's position in it, or -1 while it is in none.
    int place = -1;
    // Walk runs this after recording the name, so a member that removes itself still shows in that
    // walk.
    std::function<void()> onVisit;
};
using Members = Roster<Member, &Member::place>;

std::string Walk(Members& roster)
{
    std::string seen;
    roster.ForEach(
        [&](Member& m)
        {
            seen += m.name;
            if (m.onVisit)
                m.onVisit();
        });
    return seen;
}

struct RosterTest : ::testing::Test
{
    Member a{'a', -1, {}}, b{'b', -1, {}}, c{'c', -1, {}}, d{'d', -1, {}}, e{'e', -1, {}};
    // Declared after the members, so it is destroyed before the objects it refers to.
    Members roster;

    void AddAll()
    {
        for (Member* m : {&a, &b, &c, &d})
            roster.Add(*m);
    }
};

TEST_F(RosterTest, MembersAreWalkedInTheOrderTheyJoinedWhateverLeftBetween)
{
    AddAll();
    roster.Add(b); // already in: keeps its place
    EXPECT_EQ(Walk(roster), "abcd");
    roster.Remove(b);
    roster.Remove(b);
    roster.Remove(e); // never joined
    EXPECT_EQ(roster.Size(), 3u);
    EXPECT_FALSE(roster.Contains(b));
    roster.Add(b);
    roster.Add(e);
    EXPECT_EQ(Walk(roster), "acdbe") << "one that comes back joins at the end";
    for (Member* m : {&a, &c, &d, &b, &e})
        EXPECT_TRUE(roster.Contains(*m)) << m->name;
    EXPECT_EQ(a.place, 0);
    EXPECT_EQ(e.place, 4) << "places are closed up, the order kept";
}

TEST_F(RosterTest, ChangesDuringAWalk)
{
    struct Case
    {
        const char* what;
        std::function<void(RosterTest&)> arrange; // sets what members do when visited
        std::string first, second;                // the walk that changes things, and the next
    };
    const Case cases[] = {
        {"a member leaves itself", [](RosterTest& t) { t.b.onVisit = [&t] { t.roster.Remove(t.b); }; },
         "abcd", "acd"},
        {"a member removes one not yet visited",
         [](RosterTest& t) { t.a.onVisit = [&t] { t.roster.Remove(t.c); }; }, "abd", "abd"},
        {"a member removes one already visited",
         [](RosterTest& t) { t.c.onVisit = [&t] { t.roster.Remove(t.a); }; }, "abcd", "bcd"},
        {"a member joins: it waits for the next walk",
         [](RosterTest& t) { t.b.onVisit = [&t] { t.roster.Add(t.e); }; }, "abcd", "abcde"},
        {"a member leaves and joins again: it moves to the end",
         [](RosterTest& t)
         {
             t.a.onVisit = [&t]
             {
                 // The old place of c becomes a hole and its new one lies past the end of the
                 // current walk, so this walk misses it: abd, then abdc.
                 t.roster.Remove(t.c);
                 t.roster.Add(t.c);
             };
         },
         "abd", "abdc"},
        {"a nested walk sees the same members and closes no holes under the outer one",
         [](RosterTest& t)
         {
             t.b.onVisit = [&t]
             {
                 // This leaves a hole before b. If the inner walk closed it, c would shift from
                 // place 2 to 1, and the outer walk, going on from 1 to 2, would skip c.
                 t.roster.Remove(t.a);
                 std::string inner;
                 t.roster.ForEach([&](Member& m) { inner += m.name; });
                 EXPECT_EQ(inner, "bcd");
             };
         },
         "abcd", "bcd"},
        {"everyone leaves", [](RosterTest& t) { t.a.onVisit = [&t] { t.roster.Clear(); }; }, "a", ""},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        RosterTest& t = *this;
        t.roster.Clear();
        for (Member* m : {&a, &b, &c, &d, &e})
            m->onVisit = nullptr;
        AddAll();
        k.arrange(t);
        EXPECT_EQ(Walk(roster), k.first);
        // Hooks left in place would change the roster again during the second walk, which is to
        // show only what the first one left behind.
        for (Member* m : {&a, &b, &c, &d, &e})
            m->onVisit = nullptr;
        EXPECT_EQ(Walk(roster), k.second);
        EXPECT_EQ(roster.Size(), k.second.size());
    }
}

TEST_F(RosterTest, AConstWalkLeavesHolesAndHoldsOffSweepsFromWithin)
{
    AddAll();
    // Leaves a hole at place 0 before the walk starts. The const walk does not close it, so d
    // stays at 3 until the next non-const walk.
    roster.Remove(a);
    const Members& reader = roster;
    // Joining and walking from inside the const walk would close the holes under it, and it would
    // then skip a member.
    b.onVisit = [this]
    {
        roster.Remove(c);
        roster.Add(c);
        std::string inner;
        roster.ForEach([&](Member& m) { inner += m.name; });
        // The inner walk begins after c has rejoined and sees it at the end; the outer one covers
        // only the places taken when it began.
        EXPECT_EQ(inner, "bdc");
    };
    std::string seen;
    reader.ForEach(
        [&](Member& m)
        {
            seen += m.name;
            if (m.onVisit)
                m.onVisit();
        });
    EXPECT_EQ(seen, "bd");
    EXPECT_EQ(d.place, 3) << "no hole is closed during the walk";
    b.onVisit = nullptr;
    EXPECT_EQ(Walk(roster), "bdc");
    EXPECT_EQ(c.place, 2);
}

TEST_F(RosterTest, ClearLetsMembersOutliveTheRoster)
{
    AddAll();
    roster.Remove(c);
    roster.Clear();
    for (Member* m : {&a, &b, &c, &d})
        EXPECT_EQ(m->place, -1) << m->name;
    EXPECT_EQ(roster.Size(), 0u);
    EXPECT_EQ(Walk(roster), "");
}

TEST_F(RosterTest, OnceGrownJoiningLeavingAndWalkingAllocateNothing)
{
#if !TP_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted in this build";
#else
    std::vector<Member> crowd(300);
    roster.Reserve(crowd.size());
    int visits = 0;
    // Taken after Reserve, so neither its allocations nor the crowd's are counted.
    const uint64_t before = bench::Allocations();
    for (int round = 0; round < 3; ++round)
    {
        for (Member& m : crowd)
            roster.Add(m);
        for (size_t i = 0; i < crowd.size(); i += 3)
            roster.Remove(crowd[i]);
        roster.ForEach([&](Member&) { ++visits; });
        for (Member& m : crowd)
            roster.Remove(m);
    }
    EXPECT_EQ(bench::Allocations() - before, 0u);
    // Each round drops indices 0, 3, ..., 297 before the walk, 100 of 300, so each walk visits
    // 200.
    EXPECT_EQ(visits, 3 * 200);
#endif
}
} // namespace
