// Visitors on the real Level1: with the first trampoline bought and filled by hand they arrive,
// jump on it, drop coins that the player (standing by the coin-drop spot) collects, leave through
// the exit gate and are removed, for three minutes of game time.
#include "LevelFixture.hpp"

#include "economy/CoinStats.hpp"
#include "economy/ICoin.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/navigation/Navigation.hpp"
#include "platform/physics/Collider.hpp"
#include "visitors/VisitorController.hpp"
#include "visitors/VisitorCreator.hpp"
#include "visitors/VisitorStats.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace level_test;

namespace
{
class VisitorsPlay : public LevelTest
{
protected:
};

TEST_F(VisitorsPlay, Level1VisitorsJumpDropCoinsAndLeaveWithoutPilingUp)
{
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    TrampolineController& trampoline = Trampoline(1);
    TrampolineInflate& air = TrampolineAir(1);
    // Bought from the player's starting coins by standing in its zone, where the coins land too.
    Player().transform().SetPosition(trampoline.GetPositionCoinDrop());
    ASSERT_TRUE(RunUntil([&] { return trampoline.IsActive(); }, Zone(1).duration + 2));
    const int coinsAtStart = Game().GetCountCoin();

    // Each visitor's landing times, to see that every jump of the animation lands exactly once.
    // By identity: a later clone may reuse a removed one's address.
    using Id = std::pair<uint32_t, uint32_t>;
    std::map<Id, std::vector<double>> landings;
    std::map<Id, int> lastCount;
    size_t mostVisitors = 0, mostCoins = 0;
    int fills = 0;
    while (Now() < 180)
    {
        if (trampoline.currentCountJump <= 0 && air.currentCapacity == 0)
        {
            air.currentCapacity = air.capacity;
            trampoline.ResetCountJump();
            ++fills;
        }
        Frame();
        const std::vector<VisitorController*> visitors = scene().FindObjectsOfType<VisitorController>();
        mostVisitors = std::max(mostVisitors, visitors.size());
        mostCoins = std::max(mostCoins, scene().FindObjectsOfType<ICoin>().size());
        for (VisitorController* v : visitors)
        {
            const Id id{v->TrackId().index, v->TrackId().generation};
            auto [it, added] = lastCount.try_emplace(id, v->countJump);
            if (!added && v->countJump != it->second)
                landings[id].push_back(Now());
            it->second = v->countJump;
        }
    }

    EXPECT_EQ(Problems(), "");
    EXPECT_GE(engine.Service<VisitorStats>().visitorsSpawned, 30);
    EXPECT_GE(engine.Service<VisitorStats>().visitorsServed, 25)
        << "visitors that jumped left and were removed";
    EXPECT_EQ(engine.Service<CoinStats>().coinsDropped, engine.Service<VisitorStats>().jumps);
    EXPECT_GE(fills, 5);
    EXPECT_GE(engine.Service<VisitorStats>().jumps, 12 * (fills - 1));
    EXPECT_GE(engine.Service<CoinStats>().coinsCollected, engine.Service<CoinStats>().coinsDropped - 3);
    EXPECT_EQ(Game().GetCountCoin(), coinsAtStart + engine.Service<CoinStats>().coinsCollected);

    // The queue's 5, one on the jump point and the few on their way out.
    EXPECT_LE(mostVisitors, 10u);
    EXPECT_LE(mostCoins, 6u);
    EXPECT_EQ(scene().FindObjectsOfType<ICoin>().size() + engine.Service<CoinStats>().coinsCollected,
              static_cast<size_t>(engine.Service<CoinStats>().coinsDropped));
    EXPECT_LE(engine.Service<VisitorStats>().visitorsSpawned - engine.Service<VisitorStats>().visitorsServed,
              static_cast<long long>(scene().FindObjectsOfType<VisitorController>().size()) + fills)
        << "only visitors sent away by an emptied trampoline may leave unserved";

    // One landing per bounce of the jump animation (0.75 s), never two.
    int bounces = 0;
    for (const auto& [visitor, times] : landings)
        for (size_t i = 1; i < times.size(); ++i)
        {
            EXPECT_NEAR(times[i] - times[i - 1], 0.75, 0.05);
            ++bounces;
        }
    EXPECT_GE(bounces, 30);
}

// The player in the visitors' way: first among the queue's places, then on a trampoline's entry
// spot. They walk round it and are pushed off it, never through it, and still fill the queue and
// get onto the trampoline.
TEST_F(VisitorsPlay, VisitorsGoRoundThePlayerAndStillQueueAndJump)
{
    ASSERT_TRUE(engine.LoadSceneNow("Level1"));
    VisitorCreator& creator = *scene().FindObjectOfType<VisitorCreator>();
    TrampolineController& trampoline = Trampoline(1);
    float closest = 1e9f;
    auto watch = [&]
    {
        const Vec3 p = Player().transform().Position();
        for (VisitorController* v : scene().FindObjectsOfType<VisitorController>())
            if (const NavMeshAgent* agent = v->GetComponent<NavMeshAgent>(); agent && agent->IsOnNavMesh())
            {
                Vec3 d = v->transform().Position() - p;
                d.y = 0;
                closest = std::min(closest, d.Length());
            }
    };
    auto runWatching = [&](const std::function<bool()>& done, double seconds)
    {
        return RunUntil(
            [&]
            {
                watch();
                return done();
            },
            seconds);
    };

    Player().transform().SetPosition(creator.pointsQueue[1].transform->Position());
    EXPECT_TRUE(runWatching(
        [&]
        {
            return std::all_of(creator.pointsQueue.begin(), creator.pointsQueue.end(),
                               [](const TrampolinePosition& p) { return p.isBusy; });
        },
        30))
        << "the queue never filled";
    RunUntil([] { return false; }, 3); // the last ones walk up to their places

    // Bought and full, the trampoline calls the head of the queue past the player on its spot.
    Player().transform().SetPosition(trampoline.startPosition->Position());
    trampoline.BuyTrampoline();
    ASSERT_TRUE(RunUntil([&] { return trampoline.IsActive(); }, 2));
    TrampolineAir(1).currentCapacity = TrampolineAir(1).capacity;
    trampoline.ResetCountJump(); // takes the waiting visitors
    EXPECT_TRUE(runWatching(
        [&]
        {
            const auto all = scene().FindObjectsOfType<VisitorController>();
            return std::any_of(all.begin(), all.end(), [](VisitorController* v) { return v->isJumped; });
        },
        15))
        << "nobody got onto the trampoline";
    EXPECT_GT(closest, 0.6f) << "a visitor walked through the player";
    EXPECT_EQ(Problems(), "");
}
} // namespace

class VisitorsWalk : public LevelTest, public ::testing::WithParamInterface<const char*>
{
protected:
    // Whether an agent standing at `from` finds a whole path to `to` over the level's mesh.
    bool Reachable(Vec3 from, Vec3 to)
    {
        GameObject& probe = scene().CreateObject("Probe");
        probe.transform().SetPosition(from);
        NavMeshAgent& agent = probe.AddComponent<NavMeshAgent>();
        agent.radius = 0.3f;
        agent.SetDestination(to);
        for (int i = 0; i < 10 && agent.PathPending(); ++i)
            Frame();
        const bool whole =
            agent.PathStatus() == NavPathStatus::Complete && Distance(agent.Destination(), to) < 0.3f;
        scene().Destroy(&probe);
        return whole;
    }
};

TEST_P(VisitorsWalk, FromTheEntranceToTheQueueEveryTrampolineAndTheExit)
{
    ASSERT_TRUE(engine.LoadSceneNow(GetParam()));
    VisitorCreator& creator = *scene().FindObjectOfType<VisitorCreator>();
    const Vec3 spawn = creator.spawnPosition->Position();
    const Vec3 exit = creator.exitPosition->Position();
    EXPECT_EQ(creator.trampolines.size(), scene().FindObjectsOfType<TrampolineController>().size());
    EXPECT_EQ(creator.pointsQueue.size(), 5u);
    for (const TrampolinePosition& place : creator.pointsQueue)
        EXPECT_TRUE(Reachable(spawn, place.transform->Position())) << "queue place";
    const Vec3 head = creator.pointsQueue[0].transform->Position();
    for (const Ref<TrampolineController>& t : creator.trampolines)
    {
        SCOPED_TRACE(t->gameObject().transform().Parent()->gameObject().Name());
        EXPECT_EQ(t->exitPosition, exit);
        EXPECT_TRUE(Reachable(head, t->startPosition->Position())) << "start spot";
        for (const Ref<Transform>& spot : t->exitTrampoline)
            EXPECT_TRUE(Reachable(spot->Position(), exit)) << "from an exit spot";
    }

    // The first five visitors walk in and stand in their places.
    ASSERT_TRUE(RunUntil([&] { return creator.visitors.size() == 5; }, 6));
    EXPECT_TRUE(RunUntil(
        [&]
        {
            for (const VisitorDataPtr& data : creator.visitors)
                if (data->visitor->isRunning())
                    return false;
            return true;
        },
        15))
        << "a visitor never reached its queue place";
    for (const VisitorDataPtr& data : creator.visitors)
    {
        auto* v = dynamic_cast<VisitorController*>(data->visitor.Get());
        const Vec3 place = creator.pointsQueue[static_cast<size_t>(data->indexPlace)].transform->Position();
        EXPECT_LT(Distance(v->transform().Position(), place), 0.3f);
    }
    EXPECT_EQ(Problems(), "");
}

INSTANTIATE_TEST_SUITE_P(Levels, VisitorsWalk, ::testing::Values("Level1", "Level2", "Level3"));

namespace
{
// Hands out the visitors it was given, in order: the trampoline calls exactly these.
struct GivenQueue : Component, IVisitorQueue
{
    std::vector<Ref<IVisitor>> waiting;
    Ref<IVisitor> GetVisitor() override
    {
        if (waiting.empty())
            return {};
        Ref<IVisitor> head = waiting.front();
        waiting.erase(waiting.begin());
        return head;
    }
};

// A level, how many visitors, and how far apart neighbours stand (m).
using Crowding = std::tuple<const char*, int, float>;

class VisitorsCalledTogether : public LevelTest, public ::testing::WithParamInterface<Crowding>
{
};
} // namespace

// Called in the same frame from one distance round the trampoline's entry spot, the visitors
// reach it together and push each other to a standstill there; each must still get onto its own
// jump point.
TEST_P(VisitorsCalledTogether, FromAroundTheEntrySpotEveryOneLands)
{
    const auto [level, count, apart] = GetParam();
    ASSERT_TRUE(engine.LoadSceneNow(level));
    VisitorCreator& creator = *scene().FindObjectOfType<VisitorCreator>();
    creator.SetEnabled(false); // nobody else walks in
    TrampolineController& trampoline = Trampoline(1);
    trampoline.BuyTrampoline();
    ASSERT_TRUE(RunUntil([&] { return trampoline.IsActive(); }, 2));
    trampoline.indexPointJump = count - 1;

    // Evenly round a circle about the entry spot: opposite each other for two, a triangle for three.
    const Vec3 spot = trampoline.startPosition->Position();
    const float pi = 3.14159265f;
    const float radius = apart / (2 * std::sin(pi / float(count)));
    GivenQueue& queue = scene().CreateObject("GivenQueue").AddComponent<GivenQueue>();
    std::vector<VisitorController*> called;
    for (int i = 0; i < count; ++i)
    {
        const float angle = 2 * pi * float(i) / float(count);
        const Vec3 at = spot + Vec3(std::cos(angle), 0, std::sin(angle)) * radius;
        GameObject* clone = Instantiate(scene(), creator.visitorTemplate, at, Quat::Identity());
        ASSERT_NE(clone, nullptr);
        VisitorController* v = clone->GetComponentInChildren<VisitorController>();
        v->Init();
        called.push_back(v);
        queue.waiting.push_back(Ref<IVisitor>(v));
    }
    Frames(2); // on the mesh where they stand
    trampoline.SetVisitorCreator(&queue);
    trampoline.ResetCountJump();
    ASSERT_EQ(trampoline.visitors.size(), static_cast<size_t>(count));

    EXPECT_TRUE(RunUntil(
        [&] {
            return std::all_of(called.begin(), called.end(),
                               [](VisitorController* v) { return v->isJumped; });
        },
        10));
    for (VisitorController* v : called)
        EXPECT_TRUE(v->isJumped) << "held " << Distance(v->transform().Position(), spot)
                                 << " m from the entry spot";
    EXPECT_EQ(Problems(), "");
}

INSTANTIATE_TEST_SUITE_P(Levels, VisitorsCalledTogether,
                         ::testing::Combine(::testing::Values("Level1", "Level2", "Level3"),
                                            ::testing::Values(2, 3), ::testing::Values(1.0f, 2.0f, 3.0f)),
                         [](const ::testing::TestParamInfo<Crowding>& info)
                         {
                             return std::string(std::get<0>(info.param)) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "Visitors_" +
                                    std::to_string(static_cast<int>(std::get<2>(info.param))) + "mApart";
                         });
