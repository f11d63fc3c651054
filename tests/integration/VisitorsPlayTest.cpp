// Visitors on the real Level1: with the first trampoline bought and filled by hand they arrive,
// jump on it, drop coins that the player (standing by the coin-drop spot) collects, leave through
// the exit gate and are removed, for three minutes of game time.
#include "LevelFixture.hpp"

#include "economy/ICoin.hpp"
#include "platform/navigation/Navigation.hpp"
#include "platform/physics/Collider.hpp"
#include "visitors/VisitorController.hpp"
#include "visitors/VisitorCreator.hpp"
#include "visitors/VisitorStats.hpp"

#include <algorithm>
#include <map>

using namespace level_test;

namespace
{
class VisitorsPlay : public LevelTest
{
protected:
    VisitorsPlay() { VisitorStats::Reset(); }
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
    EXPECT_GE(VisitorStats::visitorsSpawned, 30);
    EXPECT_GE(VisitorStats::visitorsServed, 25) << "visitors that jumped left and were removed";
    EXPECT_EQ(VisitorStats::coinsDropped, VisitorStats::jumps);
    EXPECT_GE(fills, 5);
    EXPECT_GE(VisitorStats::jumps, 12 * (fills - 1));
    EXPECT_GE(VisitorStats::coinsCollected, VisitorStats::coinsDropped - 3);
    EXPECT_EQ(Game().GetCountCoin(), coinsAtStart + VisitorStats::coinsCollected);

    // The queue's 5, one on the jump point and the few on their way out.
    EXPECT_LE(mostVisitors, 10u);
    EXPECT_LE(mostCoins, 6u);
    EXPECT_EQ(scene().FindObjectsOfType<ICoin>().size() + VisitorStats::coinsCollected,
              static_cast<size_t>(VisitorStats::coinsDropped));
    EXPECT_LE(VisitorStats::visitorsSpawned - VisitorStats::visitorsServed,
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
