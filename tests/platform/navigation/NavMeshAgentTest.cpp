// Agents: walking around obstacles, arrival, the enabled flag, velocity, snapping, failures.
#include "NavigationFixture.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace platform;
using testing_support::NavigationTest;

namespace
{
constexpr float Inf = std::numeric_limits<float>::infinity();

class NavAgent : public NavigationTest
{
protected:
    // A 20 × 20 m floor with a wall of 1 × 8 m across the straight line from (-5, 0, 0) to
    // (5, 0, 0), turned by `yaw`.
    BoxCollider& WalledPark(float yaw = 0)
    {
        Floor({0, 0, 0}, {20, 1, 20});
        BoxCollider& wall = Wall({0, 0, 0}, {1, 2, 8}, yaw);
        EXPECT_TRUE(nav().Rebuild());
        return wall;
    }
    // Under `settings`, two agents of `quality` sent head on along a 30 × 8 m floor, b a hair off
    // a's line; `each` runs after every frame until a is `past` m beyond b (or 10 s have gone).
    // The scene is emptied after.
    void HeadOn(const NavMeshSettings& settings, AvoidanceQuality quality, float past,
                const std::function<void(NavMeshAgent&, NavMeshAgent&)>& each)
    {
        nav().SetSettings(settings);
        Floor({0, 0, 0}, {30, 1, 8});
        ASSERT_TRUE(nav().Rebuild());
        NavMeshAgent& a = Agent({-8, 0, 0}, "a");
        NavMeshAgent& b = Agent({8, 0, 0.05f}, "b");
        a.avoidanceQuality = b.avoidanceQuality = quality;
        a.SetDestination({8, 0, 0});
        b.SetDestination({-8, 0, 0});
        RunUntil([&] { return a.transform().Position().x > b.transform().Position().x + past; }, 10,
                 [&] { each(a, b); });
        for (auto& o : scene().Objects())
            scene().Destroy(o.get());
        Frames(1);
    }
};

TEST_F(NavAgent, WalksAroundAnObstacleToItsDestinationAndThenReportsArrival)
{
    for (float yaw : {0.0f, 30.0f})
    {
        SCOPED_TRACE(yaw);
        BoxCollider& wall = WalledPark(yaw);
        NavMeshAgent& agent = Agent({-5, 0, 0});
        agent.stoppingDistance = 0.1f;
        ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
        EXPECT_TRUE(agent.PathPending());
        EXPECT_FALSE(agent.HasArrived());

        // Sampled every frame: the agent's centre keeps clear of the wall (its radius less the
        // mesh's cell rounding), and it never claims arrival before it is there.
        float closest = 1e9f, widest = 0;
        bool early = false;
        auto sample = [&]
        {
            Vec3 local = wall.transform().InverseTransformPoint(agent.transform().Position());
            float dx = std::max(std::fabs(local.x) - 0.5f, 0.0f),
                  dz = std::max(std::fabs(local.z) - 4.0f, 0.0f);
            closest = std::min(closest, std::sqrt(dx * dx + dz * dz));
            widest = std::max(widest, std::fabs(agent.transform().Position().z));
            if (agent.HasArrived() && Distance(agent.transform().Position(), {5, 0, 0}) > 0.2f)
                early = true;
        };
        EXPECT_TRUE(RunUntil([&] { return agent.HasArrived(); }, 20, sample));
        EXPECT_GT(closest, 0.25f);
        EXPECT_GT(widest, 3.5f) << "went round the wall, not through it";
        EXPECT_FALSE(early);
        EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
        EXPECT_LE(agent.RemainingDistance(), 0.1f);
        EXPECT_NEAR(Distance(Flat(agent.transform().Position()), {5, 0, 0}), 0, 0.2f);
        EXPECT_NEAR(agent.transform().Position().y, 0, 0.1f);
        for (auto& o : scene().Objects())
            scene().Destroy(o.get());
        Frames(1);
    }
}

TEST_F(NavAgent, RemainingDistanceFollowsThePathAroundTheWall)
{
    WalledPark();
    NavMeshAgent& agent = Agent({-5, 0, 0});
    agent.SetDestination({5, 0, 0});
    Frames(3);
    ASSERT_FALSE(agent.PathPending());
    // Round the end of the wall: at least the two legs to a corner 4.4 m off the line.
    float around = 2 * std::sqrt(5.0f * 5.0f + 4.4f * 4.4f);
    EXPECT_GT(agent.RemainingDistance(), around - 0.5f);
    EXPECT_LT(agent.RemainingDistance(), around + 1.5f);
}

TEST_F(NavAgent, ADisabledAgentIgnoresDestinationsAndNeverReportsArrival)
{
    WalledPark();
    NavMeshAgent& agent = Agent({-5, 0, 0});
    agent.SetEnabled(false);
    Vec3 start = agent.transform().Position();
    EXPECT_FALSE(agent.SetDestination({5, 0, 0}));
    // However close: its own position.
    EXPECT_FALSE(agent.SetDestination({-5, 0, 0}));
    Frames(100);
    EXPECT_EQ(agent.State(), NavAgentState::Disabled);
    EXPECT_FALSE(agent.HasArrived());
    EXPECT_FALSE(agent.PathPending());
    EXPECT_FALSE(agent.HasDestination());
    EXPECT_EQ(agent.RemainingDistance(), Inf);
    EXPECT_EQ(agent.Velocity(), Vec3{});
    EXPECT_EQ(agent.transform().Position(), start);
    EXPECT_EQ(nav().CrowdAgentCount(), 0);
}

TEST_F(NavAgent, DisablingMidWalkStopsTheAgentAndForgetsItsDestination)
{
    WalledPark();
    NavMeshAgent& agent = Agent({-5, 0, 5});
    agent.SetDestination({5, 0, 5});
    Frames(50);
    agent.SetEnabled(false);
    Vec3 stopped = agent.transform().Position();
    Frames(300);
    EXPECT_EQ(agent.transform().Position(), stopped);
    EXPECT_FALSE(agent.HasArrived());

    // The owner can move the object itself meanwhile; enabled again, the agent stands there
    // with no destination until it is given one.
    agent.transform().SetPosition({2, 0, 6});
    agent.SetEnabled(true);
    EXPECT_EQ(agent.State(), NavAgentState::OnMesh);
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::None);
    Frames(20);
    EXPECT_NEAR(Distance(agent.transform().Position(), {2, 0, 6}), 0, 0.05f);
    agent.SetDestination({5, 0, 5});
    EXPECT_TRUE(RunUntil([&] { return agent.HasArrived(); }, 10));
}

TEST_F(NavAgent, VelocityIsZeroAtRestAndAboutTheSpeedWhileWalking)
{
    Floor({0, 0, 0}, {40, 1, 10});
    ASSERT_TRUE(nav().Rebuild());
    NavMeshAgent& agent = Agent({-15, 0, 0});
    agent.speed = 3;
    Frames(10);
    EXPECT_EQ(agent.Velocity().Length(), 0);

    agent.SetDestination({15, 0, 0});
    Frames(60); // 1.2 s: long past the 0.375 s it needs to reach its speed
    EXPECT_NEAR(agent.Velocity().Length() / agent.speed, 1, 0.05f);
    EXPECT_GT(agent.Velocity().x, 0);
    // It faces where it goes.
    EXPECT_GT(Dot(agent.transform().Forward(), Vec3::Right()), 0.99f);

    ASSERT_TRUE(RunUntil([&] { return agent.HasArrived(); }, 20));
    Frames(150);
    EXPECT_EQ(agent.Velocity().Length(), 0);
}

TEST_F(NavAgent, TurnsTowardsItsTravelAtTheAngularSpeed)
{
    Floor({0, 0, 0}, {20, 1, 20});
    ASSERT_TRUE(nav().Rebuild());
    NavMeshAgent& agent = Agent({0, 0, 0});
    agent.angularSpeed = 90;
    agent.transform().SetEulerAngles({0, 180, 0}); // facing -Z; the destination is +X
    agent.SetDestination({8, 0, 0});
    Quat before = agent.transform().Rotation();
    for (int i = 0; i < 20; ++i)
    {
        Frames(1);
        Quat now = agent.transform().Rotation();
        EXPECT_LE(Angle(before, now), 90 * Dt + 0.01f);
        before = now;
    }
    Frames(50);
    EXPECT_GT(Dot(agent.transform().Forward(), Vec3::Right()), 0.99f);
}

TEST_F(NavAgent, UnderATurnedParentItWalksAndFacesInWorldSpaceAfterTheParentMovesToo)
{
    Floor({0, 0, 0}, {20, 1, 20});
    ASSERT_TRUE(nav().Rebuild());
    GameObject& root = Make("root");
    root.transform().SetPosition({2, 0, 1});
    root.transform().SetEulerAngles({0, 90, 0});
    GameObject& child = Make("walker", &root.transform());
    child.transform().SetPosition({-4, 0, 0});
    NavMeshAgent& agent = child.AddComponent<NavMeshAgent>();
    agent.stoppingDistance = 0.1f;
    agent.angularSpeed = 720;
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    Frames(30);
    // A parent that moves now and then: the agent takes the object where it was put, and its
    // way back into the parent's space is worked out again.
    root.transform().SetPosition({2, 0, 1.5f});
    EXPECT_TRUE(RunUntil([&] { return agent.HasArrived(); }, 10));
    EXPECT_NEAR(Distance(Flat(child.transform().Position()), {6, 0, 0}), 0, 0.2f);
    EXPECT_GT(Dot(child.transform().Forward(), Vec3::Right()), 0.95f);
    Frames(10);
    EXPECT_NEAR(Distance(Flat(child.transform().Position()), {6, 0, 0}), 0, 0.2f) << "stays";
}

TEST_F(NavAgent, ReenabledItJoinsWhereItsObjectStandsSnappedToTheMesh)
{
    WalledPark();
    NavMeshAgent& agent = Agent({-5, 0, 0});
    agent.SetEnabled(false);
    struct Case
    {
        Vec3 put;
        const char* what;
    };
    for (Case c : {Case{{-3, 1.2f, 2}, "above the floor"}, Case{{0.1f, 0, 1}, "inside the wall"},
                   Case{{-9.9f, 0, 0}, "past the floor's eroded edge"}})
    {
        SCOPED_TRACE(c.what);
        agent.transform().SetPosition(c.put);
        agent.SetEnabled(true);
        ASSERT_EQ(agent.State(), NavAgentState::OnMesh);
        Vec3 p = agent.transform().Position();
        EXPECT_NEAR(p.y, 0, 0.1f);
        Vec3 onMesh;
        ASSERT_TRUE(nav().SamplePosition(c.put, onMesh));
        EXPECT_NEAR(Distance(p, onMesh), 0, 0.01f);
        bool inWall = std::fabs(p.x) < 0.5f + 0.3f && std::fabs(p.z) < 4 + 0.3f;
        EXPECT_FALSE(inWall);
        EXPECT_LT(std::fabs(p.x), 9.7f);
        agent.SetEnabled(false);
    }
}

TEST_F(NavAgent, WithoutAFloorAnAgentReportsLikeADisabledOneAndJoinsWhenAMeshIsBuilt)
{
    Wall({0, 0, 0}, {1, 2, 4}); // an obstacle, but nothing to walk on
    Make("plain").AddComponent<BoxCollider>().SetSize({20, 1, 20});
    EXPECT_FALSE(nav().Rebuild());
    EXPECT_FALSE(nav().HasMesh());
    NavMeshAgent& agent = Agent({-5, 0, 0});
    EXPECT_EQ(agent.State(), NavAgentState::NoMesh);
    EXPECT_TRUE(agent.SetDestination({5, 0, 0})); // kept for when there is a mesh
    Frames(50);
    EXPECT_FALSE(agent.HasArrived());
    EXPECT_FALSE(agent.PathPending());
    EXPECT_EQ(agent.RemainingDistance(), Inf);
    EXPECT_EQ(agent.Velocity(), Vec3{});
    EXPECT_EQ(agent.transform().Position(), (Vec3{-5, 0, 0}));
    EXPECT_FALSE(agent.Warp({1, 0, 1}));

    Floor({0, 0, 0}, {20, 1, 20});
    ASSERT_TRUE(nav().Rebuild());
    EXPECT_EQ(agent.State(), NavAgentState::OnMesh);
    EXPECT_TRUE(agent.PathPending());
    EXPECT_TRUE(RunUntil([&] { return agent.HasArrived(); }, 20));
    EXPECT_NEAR(Distance(agent.transform().Position(), {5, 0, 0}), 0, 0.2f);
}

TEST_F(NavAgent, AnAgentFarFromTheMeshWaitsOffItUntilItsObjectIsBroughtNear)
{
    Floor({0, 0, 0}, {20, 1, 20});
    ASSERT_TRUE(nav().Rebuild());
    NavMeshAgent& agent = Agent({40, 0, 0});
    EXPECT_EQ(agent.State(), NavAgentState::OffMesh);
    EXPECT_TRUE(agent.SetDestination({-5, 0, 0}));
    Frames(20);
    EXPECT_FALSE(agent.HasArrived());
    EXPECT_EQ(agent.RemainingDistance(), Inf);
    EXPECT_EQ(agent.transform().Position(), (Vec3{40, 0, 0}));

    agent.transform().SetPosition({11, 0, 0}); // off the eroded edge, within the search box
    Frames(1);
    EXPECT_EQ(agent.State(), NavAgentState::OnMesh);
    EXPECT_LT(agent.transform().Position().x, 9.7f);
    EXPECT_TRUE(RunUntil([&] { return agent.HasArrived(); }, 20));

    NavMeshAgent& other = Agent({40, 0, 5});
    EXPECT_TRUE(other.Warp({3, 0, 3}));
    EXPECT_EQ(other.State(), NavAgentState::OnMesh);
    EXPECT_NEAR(Distance(other.transform().Position(), {3, 0, 3}), 0, 0.01f);
}

TEST_F(NavAgent, ADestinationAtItsOwnPositionIsReachedOnceNothingIsPending)
{
    Floor({0, 0, 0}, {10, 1, 10});
    ASSERT_TRUE(nav().Rebuild());
    NavMeshAgent& agent = Agent({1, 0, 1});
    EXPECT_TRUE(agent.HasArrived()); // no destination: nothing left to walk
    agent.SetDestination({1, 0, 1});
    EXPECT_TRUE(agent.PathPending());
    EXPECT_FALSE(agent.HasArrived());
    Frames(1);
    EXPECT_FALSE(agent.PathPending());
    EXPECT_TRUE(agent.HasArrived());
}

TEST_F(NavAgent, DestinationsOffTheMeshAndUnreachableOnes)
{
    Floor({0, 0, 0}, {20, 1, 20});
    Wall({0, 0, 0}, {2, 2, 2});
    Floor({30, 0, 0}, {6, 1, 6}); // an island
    ASSERT_TRUE(nav().Rebuild());
    struct Case
    {
        Vec3 asked;
        bool accepted;
        NavPathStatus status;
        bool arrives;
        const char* what;
    };
    const Case cases[] = {
        {{6, 0, 6}, true, NavPathStatus::Complete, true, "on the mesh"},
        {{0.2f, 0, 0}, true, NavPathStatus::Complete, true, "inside an obstacle: its edge"},
        {{6, 1.5f, 6}, true, NavPathStatus::Complete, true, "above the floor"},
        {{60, 0, 0}, false, NavPathStatus::DestinationOffMesh, false, "nowhere near the mesh"},
        {{30, 0, 0}, true, NavPathStatus::Partial, true, "an island: as near as it gets"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NavMeshAgent& agent = Agent({-6, 0, -6});
        EXPECT_EQ(agent.SetDestination(c.asked), c.accepted);
        bool arrived = RunUntil([&] { return agent.HasArrived(); }, 25);
        EXPECT_EQ(arrived, c.arrives);
        EXPECT_EQ(agent.PathStatus(), c.status);
        if (!c.accepted)
        {
            EXPECT_EQ(agent.RemainingDistance(), Inf);
        }
        else if (c.status == NavPathStatus::Complete)
        {
            EXPECT_LT(Distance(agent.transform().Position(), c.asked), 2.0f);
        }
        else
        {
            EXPECT_GT(agent.transform().Position().x, 9);
        }
        scene().Destroy(&agent.gameObject());
        Frames(1);
    }
}

TEST_F(NavAgent, MovingTheObjectDragsTheAgentOrWarpsIt)
{
    WalledPark();
    NavMeshAgent& agent = Agent({-5, 0, 6});
    agent.SetDestination({5, 0, 6});
    Frames(30);
    ASSERT_EQ(agent.PathStatus(), NavPathStatus::Complete);

    // A small push keeps the path.
    Vec3 p = agent.transform().Position();
    agent.transform().SetPosition(p + Vec3{0, 0, 0.5f});
    Frames(1);
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
    EXPECT_NEAR(agent.transform().Position().z, p.z + 0.5f, 0.15f);

    // A jump across the park is a warp: a new path to the same destination.
    agent.transform().SetPosition({-6, 0, -6});
    Frames(1);
    EXPECT_LT(Distance(agent.transform().Position(), {-6, 0, -6}), 0.2f);
    EXPECT_TRUE(RunUntil([&] { return agent.HasArrived(); }, 20));
    EXPECT_NEAR(Distance(agent.transform().Position(), {5, 0, 6}), 0, 0.2f);

    // Warp itself: at once, onto the mesh.
    EXPECT_TRUE(agent.Warp({-7, 1.5f, 7}));
    EXPECT_NEAR(Distance(agent.transform().Position(), {-7, 0, 7}), 0, 0.1f);
    EXPECT_TRUE(agent.PathPending());
    EXPECT_FALSE(agent.Warp({100, 0, 0}));
}

TEST_F(NavAgent, ResetPathStopsTheAgentWhereItIs)
{
    WalledPark();
    NavMeshAgent& agent = Agent({-5, 0, 6});
    agent.SetDestination({5, 0, 6});
    Frames(40);
    agent.ResetPath();
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::None);
    Frames(100);
    EXPECT_EQ(agent.Velocity().Length(), 0);
    EXPECT_LT(agent.transform().Position().x, 0);
}

TEST_F(NavAgent, SettingsChangedWhileWalkingReachTheCrowd)
{
    Floor({0, 0, 0}, {40, 1, 10});
    ASSERT_TRUE(nav().Rebuild());
    NavMeshAgent& agent = Agent({-15, 0, 0});
    agent.speed = 2;
    agent.SetDestination({15, 0, 0});
    Frames(50);
    EXPECT_NEAR(agent.Velocity().Length(), 2, 0.1f);
    agent.speed = 4;
    Frames(50);
    EXPECT_NEAR(agent.Velocity().Length(), 4, 0.2f);
    agent.speed = 0;
    Frames(50);
    EXPECT_EQ(agent.Velocity().Length(), 0);
}

TEST_F(NavAgent, AgentsOfEveryAvoidanceQualityPassEachOtherHeadOn)
{
    for (AvoidanceQuality q :
         {AvoidanceQuality::None, AvoidanceQuality::Low, AvoidanceQuality::Medium, AvoidanceQuality::High})
    {
        SCOPED_TRACE(int(q));
        Floor({0, 0, 0}, {30, 1, 8});
        ASSERT_TRUE(nav().Rebuild());
        NavMeshAgent& a = Agent({-8, 0, 0}, "a");
        NavMeshAgent& b = Agent({8, 0, 0.05f}, "b");
        a.avoidanceQuality = b.avoidanceQuality = q;
        a.SetDestination({8, 0, 0});
        b.SetDestination({-8, 0, 0});
        float closest = 1e9f;
        EXPECT_TRUE(RunUntil(
            [&] { return a.HasArrived() && b.HasArrived(); }, 30,
            [&]
            { closest = std::min(closest, Distance(a.transform().Position(), b.transform().Position())); }));
        // Overlapping agents are pushed apart whatever the quality.
        EXPECT_GT(closest, 0.5f);
        for (auto& o : scene().Objects())
            scene().Destroy(o.get());
        Frames(1);
    }
}

TEST_F(NavAgent, TheCrowdsAvoidanceLimitSparesAgentsTheSamplingTheyAskFor)
{
    // Agents that sample step aside while still apart; limited to None, they keep to the line
    // until they are close enough to push each other.
    for (AvoidanceQuality limit : {AvoidanceQuality::High, AvoidanceQuality::None})
    {
        SCOPED_TRACE(int(limit));
        NavMeshSettings settings = nav().Settings();
        settings.avoidanceLimit = limit;
        float aside = 0;
        HeadOn(settings, AvoidanceQuality::Medium, -1,
               [&](NavMeshAgent& a, NavMeshAgent&)
               { aside = std::max(aside, std::fabs(a.transform().Position().z)); });
        if (limit == AvoidanceQuality::None)
            EXPECT_LT(aside, 0.02f) << aside;
        else
            EXPECT_GT(aside, 0.1f) << aside;
    }
}

TEST_F(NavAgent, AgentsCollideOnlyWithNeighboursWithinTheCrowdsRange)
{
    // Without sampling they meet and push each other aside a little less than their two radii
    // apart; with a range of one radius they only see each other once well inside that.
    for (float range : {6.0f, 1.0f})
    {
        SCOPED_TRACE(range);
        NavMeshSettings settings = nav().Settings();
        settings.avoidanceLimit = AvoidanceQuality::None;
        settings.neighbourRange = range;
        float closest = Inf;
        HeadOn(settings, AvoidanceQuality::Low, 1,
               [&](NavMeshAgent& a, NavMeshAgent& b) {
                   closest = std::min(closest, Distance(a.transform().Position(), b.transform().Position()));
               });
        if (range < 2)
            EXPECT_LT(closest, 0.45f);
        else
            EXPECT_GT(closest, 0.6f);
    }
}

TEST_F(NavAgent, TheCrowdGrowsWhenMoreAgentsJoinThanItHolds)
{
    NavMeshSettings s = nav().Settings();
    s.maxAgents = 4;
    nav().SetSettings(s);
    Floor({0, 0, 0}, {20, 1, 20});
    ASSERT_TRUE(nav().Rebuild());
    NavMeshAgent& first = Agent({-8, 0, -8});
    first.SetDestination({8, 0, 8});
    for (int i = 0; i < 5; ++i)
        Agent({float(i) * 2 - 4, 0, 4});
    EXPECT_EQ(nav().CrowdCapacity(), 8);
    EXPECT_EQ(nav().CrowdAgentCount(), 6);
    EXPECT_TRUE(log.Contains("crowd is full"));
    // The agent that was walking asked again for its destination.
    EXPECT_TRUE(RunUntil([&] { return first.HasArrived(); }, 20));
    EXPECT_NEAR(Distance(first.transform().Position(), {8, 0, 8}), 0, 0.2f);
}

TEST_F(NavAgent, AParkingCrowdTakesOutAgentsThatStandArrivedAndPutsThemBackWhenTheyMove)
{
    NavMeshSettings s = nav().Settings();
    s.parkAfter = 0.5f;
    nav().SetSettings(s);
    WalledPark();
    NavMeshAgent& walker = Agent({-5, 0, 6}, "walker");
    NavMeshAgent& idle = Agent({-5, 0, -6}, "idle");
    walker.stoppingDistance = 0.1f;
    walker.SetDestination({5, 0, 6});
    Frames(20);
    // Walking, or just joined without a destination: both still in the crowd.
    EXPECT_EQ(nav().CrowdAgentCount(), 2);
    EXPECT_EQ(idle.State(), NavAgentState::OnMesh);

    // The idle one parks first, the walker once it has come to a stop at its destination.
    ASSERT_TRUE(RunUntil([&] { return nav().CrowdAgentCount() == 1; }, 2));
    EXPECT_FALSE(walker.HasArrived());
    ASSERT_TRUE(RunUntil([&] { return nav().CrowdAgentCount() == 0; }, 20));
    const Vec3 parkedAt = walker.transform().Position();
    const float remaining = walker.RemainingDistance();
    EXPECT_LE(remaining, 0.1f);
    Frames(30);
    EXPECT_EQ(nav().CrowdAgentCount(), 0);
    // Parked, each reports what it did when it left.
    EXPECT_EQ(walker.State(), NavAgentState::OnMesh);
    EXPECT_EQ(walker.PathStatus(), NavPathStatus::Complete);
    EXPECT_TRUE(walker.HasArrived());
    EXPECT_FLOAT_EQ(walker.RemainingDistance(), remaining);
    EXPECT_EQ(walker.Velocity().Length(), 0);
    EXPECT_EQ(walker.transform().Position(), parkedAt);
    EXPECT_EQ(idle.PathStatus(), NavPathStatus::None);
    EXPECT_EQ(idle.RemainingDistance(), 0);

    // A new destination puts it back and it walks there, round the wall.
    ASSERT_TRUE(walker.SetDestination({5, 0, -6}));
    EXPECT_EQ(nav().CrowdAgentCount(), 1);
    EXPECT_TRUE(walker.PathPending());
    EXPECT_FALSE(walker.HasArrived());
    EXPECT_TRUE(RunUntil([&] { return walker.HasArrived(); }, 20));
    EXPECT_NEAR(Distance(Flat(walker.transform().Position()), {5, 0, -6}), 0, 0.2f);

    // Moved by other code, the idle one is back in the crowd where it was put.
    idle.transform().SetPosition({-3, 0, -6});
    Frames(1);
    EXPECT_EQ(nav().CrowdAgentCount(), 2);
    EXPECT_NEAR(Distance(Flat(idle.transform().Position()), {-3, 0, -6}), 0, 0.05f);
    // Warped, reset or disabled while parked: in the crowd, or out of it, as any other agent.
    Frames(60);
    EXPECT_EQ(nav().CrowdAgentCount(), 0);
    EXPECT_TRUE(idle.Warp({-3, 0, 6}));
    EXPECT_EQ(nav().CrowdAgentCount(), 1);
    walker.ResetPath();
    EXPECT_EQ(nav().CrowdAgentCount(), 2);
    EXPECT_EQ(walker.PathStatus(), NavPathStatus::None);
    Frames(60);
    walker.SetEnabled(false);
    EXPECT_EQ(walker.State(), NavAgentState::Disabled);
    EXPECT_FALSE(walker.HasArrived());
    walker.SetEnabled(true);
    EXPECT_EQ(walker.State(), NavAgentState::OnMesh);
    EXPECT_EQ(nav().CrowdAgentCount(), 1);

    // A new mesh takes every parked agent back in.
    Frames(60);
    EXPECT_EQ(nav().CrowdAgentCount(), 0);
    ASSERT_TRUE(nav().Rebuild());
    EXPECT_EQ(nav().CrowdAgentCount(), 2);
}

TEST_F(NavAgent, DestroyingAWalkingAgentLeavesTheCrowd)
{
    Floor({0, 0, 0}, {20, 1, 20});
    ASSERT_TRUE(nav().Rebuild());
    NavMeshAgent& a = Agent({-5, 0, 0});
    Agent({5, 0, 0}).SetDestination({-5, 0, 3});
    a.SetDestination({5, 0, 0});
    Frames(10);
    scene().Destroy(&a.gameObject());
    Frames(1);
    EXPECT_EQ(nav().CrowdAgentCount(), 1);
    Frames(10);
}

TEST_F(NavAgent, AgentsSentToOneSpotFromAroundItArriveWhereTheCrowdHoldsThem)
{
    // Without a rule for the crowd they stall for ever a radius from the spot, pushing each other.
    for (int count : {2, 3})
    {
        SCOPED_TRACE(count);
        Floor({0, 0, 0}, {20, 1, 20});
        ASSERT_TRUE(nav().Rebuild());
        const Vec3 spot{1, 0, 1};
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < count; ++i)
        {
            const float angle = 2 * 3.14159265f * float(i) / float(count);
            NavMeshAgent& a = Agent(spot + Vec3(std::cos(angle), 0, std::sin(angle)) * 2.0f);
            a.radius = 0.3f;
            a.stoppingDistance = 0.1f;
            a.SetDestination(spot);
            agents.push_back(&a);
        }
        auto all = [&] {
            return std::all_of(agents.begin(), agents.end(), [](NavMeshAgent* a) { return a->HasArrived(); });
        };
        float nearest = 1e9f;
        EXPECT_TRUE(RunUntil(all, 3,
                             [&]
                             {
                                 for (NavMeshAgent* a : agents)
                                     nearest = std::min(nearest, Distance(a->transform().Position(), spot));
                             }));
        EXPECT_GT(nearest, 0.2f) << "none of them got onto the spot: they were held off";
        for (NavMeshAgent* a : agents)
            EXPECT_LE(a->RemainingDistance(), a->stoppingDistance + 0.6f);

        // The report of a hold forgets nothing: once the others step away the last one walks on
        // and arrives on the spot itself.
        for (size_t i = 1; i < agents.size(); ++i)
            agents[i]->SetEnabled(false);
        Frames(1);
        EXPECT_FALSE(agents[0]->HasArrived());
        EXPECT_TRUE(RunUntil([&] { return agents[0]->RemainingDistance() <= 0.1f; }, 2));
        EXPECT_TRUE(agents[0]->HasArrived());

        for (auto& o : scene().Objects())
            scene().Destroy(o.get());
        Frames(1);
    }
}

TEST_F(NavAgent, AnAgentCrossingTheSpotDoesNotCutAnApproachShort)
{
    Floor({0, 0, 0}, {20, 1, 20});
    ASSERT_TRUE(nav().Rebuild());
    NavMeshAgent& walker = Agent({-4, 0, 0}, "walker");
    NavMeshAgent& passer = Agent({0, 0, -3.5f}, "passer");
    walker.stoppingDistance = passer.stoppingDistance = 0.1f;
    walker.SetDestination({0, 0, 0});
    passer.SetDestination({0, 0, 5});
    bool early = false;
    float passed = 1e9f;
    EXPECT_TRUE(RunUntil([&] { return walker.HasArrived(); }, 5,
                         [&]
                         {
                             early = early || (walker.HasArrived() && walker.RemainingDistance() > 0.1f);
                             passed = std::min(passed, Distance(passer.transform().Position(), {0, 0, 0}));
                         }));
    EXPECT_LT(passed, 0.5f) << "the passer should cross the spot while the walker comes";
    EXPECT_FALSE(early);
}

// The player's body in the crowd: moved by its own code, steered round and pushed off by the
// agents, never moved by them, and no reason for a deadlock where it stands on their goal.
class NavObstacle : public NavAgent
{
protected:
    NavMeshAgent& Obstacle(Vec3 at)
    {
        NavMeshAgent& o = Agent(at, "obstacle");
        o.obstacle = true;
        o.radius = 0.5f;
        // Enabled as it was added, it joined as a plain agent would, onto the mesh's surface.
        o.transform().SetPosition(at);
        return o;
    }
};

TEST_F(NavObstacle, AWalkerGoesRoundItAndItStaysWhereItsObjectIs)
{
    Floor({0, 0, 0}, {20, 1, 20});
    ASSERT_TRUE(nav().Rebuild());
    NavMeshAgent& obstacle = Obstacle({0, 0, 0.1f});
    EXPECT_FALSE(obstacle.SetDestination({3, 0, 3})) << "it takes no destination";
    NavMeshAgent& walker = Agent({-5, 0, 0});
    walker.stoppingDistance = 0.1f;
    ASSERT_TRUE(walker.SetDestination({5, 0, 0}));
    float closest = 1e9f;
    EXPECT_TRUE(
        RunUntil([&] { return walker.HasArrived(); }, 10,
                 [&] {
                     closest = std::min(closest, Distance(walker.transform().Position(), {0, 0, 0.1f}));
                 }));
    EXPECT_GT(closest, 0.75f) << "through the obstacle";
    EXPECT_EQ(obstacle.transform().Position(), Vec3(0, 0, 0.1f));
    EXPECT_TRUE(obstacle.IsOnNavMesh());
}

TEST_F(NavObstacle, MovedThroughAStandingAgentItPushesItAsideAndTheAgentGoesBack)
{
    Floor({0, 0, 0}, {20, 1, 20});
    ASSERT_TRUE(nav().Rebuild());
    NavMeshAgent& standing = Agent({0, 0, 0});
    standing.stoppingDistance = 0.1f;
    standing.SetDestination({0, 0, 0});
    NavMeshAgent& obstacle = Obstacle({0, 0, -4});
    Frames(2);
    // Walked across at 3 m/s by its own code, as the player's body is.
    float closest = 1e9f;
    for (float z = -4; z <= 4; z += 3 * Dt)
    {
        obstacle.transform().SetPosition({0, 0, z});
        engine.Frame(Dt);
        EXPECT_EQ(obstacle.transform().Position(), Vec3(0, 0, z)) << "the crowd moved it";
        closest = std::min(closest, Distance(standing.transform().Position(), {0, 0, z}));
    }
    EXPECT_GT(closest, 0.6f) << "walked through";
    EXPECT_NEAR(obstacle.Velocity().z, 3, 0.1f);
    EXPECT_TRUE(RunUntil([&] { return Distance(standing.transform().Position(), {0, 0, 0}) < 0.15f; }, 5));
}

TEST_F(NavObstacle, StandingOnAWalkersGoalItHoldsTheWalkerOffWithoutADeadlock)
{
    Floor({0, 0, 0}, {20, 1, 20});
    ASSERT_TRUE(nav().Rebuild());
    NavMeshAgent& obstacle = Obstacle({2, 0, 0});
    NavMeshAgent& walker = Agent({-3, 0, 0});
    walker.stoppingDistance = 0.1f;
    walker.SetDestination({2, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return walker.HasArrived(); }, 6)) << "stalled for ever";
    EXPECT_GT(Distance(walker.transform().Position(), {2, 0, 0}), 0.6f);
    // The obstacle steps away: the walker goes on onto its goal.
    obstacle.transform().SetPosition({2, 0, 4});
    EXPECT_TRUE(RunUntil([&] { return walker.RemainingDistance() <= 0.1f; }, 3));
}

TEST_F(NavObstacle, OverACutOutItLeavesTheCrowdAndComesBackOffIt)
{
    WalledPark();
    NavMeshAgent& obstacle = Obstacle({-4, 0, 0});
    Frames(2);
    ASSERT_TRUE(obstacle.IsOnNavMesh());
    const int inCrowd = nav().CrowdAgentCount();
    // In the middle of the wall: no obstacle at the wall's edge where the object is not.
    obstacle.transform().SetPosition({0, 0, 0});
    Frames(2);
    EXPECT_FALSE(obstacle.IsOnNavMesh());
    EXPECT_EQ(nav().CrowdAgentCount(), inCrowd - 1);
    EXPECT_EQ(obstacle.transform().Position(), Vec3(0, 0, 0));
    obstacle.transform().SetPosition({3, 0, 0});
    Frames(2);
    EXPECT_TRUE(obstacle.IsOnNavMesh());
    EXPECT_EQ(obstacle.transform().Position(), Vec3(3, 0, 0));
}
} // namespace
