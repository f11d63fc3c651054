// The pointers to the purchase zones on the real Level 1: none before the start tap, then one
// icon per zone still for sale, shown exactly while that zone is off screen, and none for a zone
// once it is paid for. In a park with more zones than that, only the nearest few for sale are
// pointed at, and the choice follows the player.
#include "../integration/LevelFixture.hpp"
#include "../integration/TrampolinePark.hpp"

#include "guidance/PointerArrow/PointerArrow.hpp"
#include "guidance/PurchasePointers.hpp"
#include "platform/render/Camera.hpp"

#include <algorithm>
#include <set>
#include <vector>

namespace
{
using namespace level_test;
using PointerArrow::PointerArrowController;

class PurchasePointersTest : public LevelTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.LoadSceneNow("Level1")) << Problems();
        Frames(10);
        pointers = scene().FindObjectOfType<PointerArrowController>();
        ASSERT_NE(pointers, nullptr);
    }

    void Tap()
    {
        engine.Input().Push(InputEvent::Click("ButtonTapToStart"));
        ASSERT_TRUE(RunUntil([&] { return Player().IsActive(); }, 1));
    }

    bool OffScreen(Vec3 world)
    {
        const Vec3 s = Camera::Main(engine)->WorldToScreenPoint(world);
        const Vec2 size = engine.Input().ScreenSize();
        return s.z <= 0 || s.x < 0 || s.y < 0 || s.x > size.x || s.y > size.y;
    }

    // The icon of the zone whose target sits at `spot`: the targets hold the zones' middles.
    const PointerArrow::PointerIcon* IconAt(Vec3 spot)
    {
        for (const auto& t : pointers->pointerTargets)
            if (t.PointerTarget && NearlyEqual(t.PointerTarget->GetPosition(), spot))
                return t.PointerIcon.Get();
        return nullptr;
    }

    PointerArrowController* pointers = nullptr;
};

TEST_F(PurchasePointersTest, AfterTheTapTheZonesOffScreenHaveTheirIconsAtTheEdge)
{
    EXPECT_FALSE(pointers->isActive);
    EXPECT_TRUE(pointers->pointerTargets.empty());

    Tap();
    // Over to the east side, short of the first zone: the second, on the west side, drops out of
    // view.
    ASSERT_TRUE(SteerTo({4.5f, 0, 0}, 0.5f, 10));
    Frames(60);
    ASSERT_TRUE(pointers->isActive);
    ASSERT_EQ(pointers->pointerTargets.size(), 3u);
    int shown = 0;
    for (int i = 1; i <= 3; ++i)
    {
        SCOPED_TRACE(i);
        const PointerArrow::PointerIcon* icon = IconAt(ZoneSpot(i));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->isShow, OffScreen(ZoneSpot(i)));
        if (!icon->isShow)
            continue;
        ++shown;
        // On an edge of the screen, its graphic pointing off that edge.
        const Vec3 p = icon->transform().Position();
        const Vec2 size = engine.Input().ScreenSize();
        const float edge = std::min({p.x, p.y, size.x - p.x, size.y - p.y});
        EXPECT_NEAR(edge, 0, 2) << p.x << ", " << p.y;
        const Vec3 out = icon->transform().Rotation() * Vec3::Up();
        const Vec3 toTarget = Camera::Main(engine)->WorldToScreenPoint(ZoneSpot(i)) - p;
        EXPECT_GT(out.x * toTarget.x + out.y * toTarget.y, 0) << "the icon does not point towards its zone";
    }
    // The level's start shows some zones and not others, so both kinds are checked.
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 3);
    EXPECT_EQ(Problems(), "");
}

TEST_F(PurchasePointersTest, ABoughtZoneHasNoIconEvenOffScreen)
{
    Tap();
    ASSERT_TRUE(SteerTo(ZoneSpot(1), 0.3f, 20));
    ASSERT_TRUE(RunUntil([&] { return Zone(1).price == 0; }, Zone(1).duration + 2));

    // Up the park, between the other two zones, until the bought one is out of view.
    ASSERT_TRUE(SteerTo({0, 0, 3}, 0.5f, 10));
    ASSERT_TRUE(SteerTo({0, 0, 12}, 0.5f, 20));
    Frames(90);
    ASSERT_TRUE(OffScreen(ZoneSpot(1)));

    int shown = 0;
    for (const auto& t : pointers->pointerTargets)
        shown += t.PointerIcon->isShow;
    EXPECT_EQ(shown, (OffScreen(ZoneSpot(2)) ? 1 : 0) + (OffScreen(ZoneSpot(3)) ? 1 : 0));
    EXPECT_EQ(pointers->pointerTargets.size(), 3u);
    EXPECT_EQ(Problems(), "");
}

// Level 1 grown to 40 trampolines, every other one of the extra ones bought.
class PurchasePointersInABigPark : public LevelTest
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(park.Install(engine, error)) << error;
        ASSERT_TRUE(engine.LoadSceneNow("Level1")) << Problems();
        park.BuyEveryOther(engine);
        Frames(10);
        pointers = scene().FindObjectOfType<PointerArrowController>();
        ASSERT_NE(pointers, nullptr);
        limit = scene().FindObjectOfType<PurchasePointers>()->maxPointers;
        engine.Input().Push(InputEvent::Click("ButtonTapToStart"));
        ASSERT_TRUE(RunUntil([&] { return Player().IsActive(); }, 1));
    }

    // The names of the `limit` zones for sale nearest the player.
    std::set<std::string> NearestForSale()
    {
        std::vector<std::pair<float, std::string>> zones;
        const Vec3 from = Player().transform().Position();
        for (TrampolineBuy* zone : scene().FindObjectsOfType<TrampolineBuy>())
            if (zone->price > 0)
                zones.emplace_back((zone->corners->transform().Position() - from).SqrLength(),
                                   zone->gameObject().Name());
        std::sort(zones.begin(), zones.end());
        std::set<std::string> names;
        for (size_t i = 0; i < zones.size() && int(i) < limit; ++i)
            names.insert(zones[i].second);
        return names;
    }

    // The zones whose targets point at them rather than at the player.
    std::set<std::string> Pointed()
    {
        std::set<std::string> names;
        const Vec3 from = Player().transform().Position();
        for (const auto& t : pointers->pointerTargets)
        {
            const Vec3 at = t.PointerTarget->GetPosition();
            if (NearlyEqual(at, from))
                continue;
            for (TrampolineBuy* zone : scene().FindObjectsOfType<TrampolineBuy>())
                if (NearlyEqual(zone->corners->transform().Position(), at))
                    names.insert(zone->gameObject().Name());
        }
        return names;
    }

    int ShownIcons()
    {
        int shown = 0;
        for (const auto& t : pointers->pointerTargets)
            shown += t.PointerIcon->isShow;
        return shown;
    }

    trampoline_park::GrownLevel1 park{40};
    PointerArrowController* pointers = nullptr;
    int limit = 0;
};

TEST_F(PurchasePointersInABigPark, OnlyTheNearestZonesForSaleArePointedAtAndTheChoiceFollowsThePlayer)
{
    // Every zone for sale has its icon, ready for when it is among the nearest.
    ASSERT_GT(int(pointers->pointerTargets.size()), 3 * limit);
    ASSERT_GT(limit, 0);
    Frames(60);
    const std::set<std::string> atStart = Pointed();
    EXPECT_EQ(atStart, NearestForSale());
    EXPECT_GT(ShownIcons(), 0);
    EXPECT_LE(ShownIcons(), limit);

    // Up the park, away from the rows of zones beyond its south fence: the nearest are others
    // now.
    ASSERT_TRUE(SteerTo({0, 0, 3}, 0.5f, 10));
    ASSERT_TRUE(SteerTo({0, 0, 12}, 0.5f, 20));
    Frames(60);
    const std::set<std::string> upThePark = Pointed();
    EXPECT_EQ(upThePark, NearestForSale());
    EXPECT_NE(upThePark, atStart);
    EXPECT_LE(ShownIcons(), limit);
    EXPECT_EQ(Problems(), "");
}
} // namespace
