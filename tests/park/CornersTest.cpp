// A purchase zone's corner markers swell while the player stands inside.
#include "ParkFixture.hpp"

#include "park/Corners.hpp"

namespace park_test
{
namespace
{
// Enter and exit are called directly on the component, and frames then advance the scale tweens
// they start. The fixture builds a fresh zone for each test, with the markers as its child.
// Results are read from the markers' local scale and the number of running tweens.
class CornersTest : public ParkTest
{
protected:
    CornersTest()
    {
        GameObject& zone = Make("Zone");
        // Inactive while it is put together, so the markers' scale and the reference to them are
        // set before the component goes live.
        zone.SetActive(false);
        markers = &Make("Markers", &zone.transform()).transform();
        markers->SetLocalScale({2, 1, 2});
        corners = &zone.AddComponent<Corners>();
        corners->corners = markers;
        zone.SetActive(true);
    }

    Transform* markers = nullptr;
    Corners* corners = nullptr;
};

TEST_F(CornersTest, ThePlayerInsideEnlargesTheMarkersAndLeavingRestoresThem)
{
    EXPECT_EQ(corners->defaultScale, Vec3(2, 1, 2));
    Collider& player = Player();
    corners->onVolumeEnter(player);
    Frames(10);
    // A tenth larger on each axis: 2 becomes 2.2 and 1 becomes 1.1.
    EXPECT_EQ(markers->LocalScale(), Vec3(2.2f, 1.1f, 2.2f));
    corners->onVolumeExit(player);
    Frames(10);
    EXPECT_EQ(markers->LocalScale(), Vec3(2, 1, 2));
}

TEST_F(CornersTest, AQuickEnterAndExitRunBothTweensAndEndAtTheDesignedScale)
{
    Collider& player = Player();
    corners->onVolumeEnter(player);
    Frames(2);
    corners->onVolumeExit(player);
    // The exit comes while the enlarging tween still runs and does not cancel it.
    EXPECT_EQ(tweens().ActiveCount(), 2u);
    Frames(20);
    EXPECT_EQ(tweens().ActiveCount(), 0u);
    EXPECT_EQ(markers->LocalScale(), Vec3(2, 1, 2));
}

TEST_F(CornersTest, OthersWalkingThroughLeaveTheMarkersAlone)
{
    Collider& visitor = Bystander();
    corners->onVolumeEnter(visitor);
    corners->onVolumeExit(visitor);
    EXPECT_EQ(tweens().ActiveCount(), 0u);
}
} // namespace
} // namespace park_test
