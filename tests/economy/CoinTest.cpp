// Coins: the drop to a spot around the trampoline, the spin, and the pick-up by the player's
// real coin trigger, which may take a coin only once it has landed and only once.
#include "../platform/EngineFixture.hpp"
#include "../platform/render/DrawnFrames.hpp"

#include "characters/CoinTrigger.hpp"
#include "characters/PlayerController.hpp"
#include "common/Random.hpp"
#include "economy/Coin.hpp"
#include "economy/CoinStats.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/tween/TweenManager.hpp"

#include <cmath>
#include <cstring>

namespace
{
using namespace platform;

struct TestPlayer : PlayerController
{
    void onCreated() override {}
};

class CoinTest : public testing_support::EngineTest
{
protected:
    CoinTest()
    {
        GameObject& ground = Make("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().SetSize({40, 1, 40});
    }
    ~CoinTest() override { engine.Shutdown(); }

    // A clone as the template builds it: a container root, the coin on a child half a unit wide.
    Coin& MakeCoin(Vec2 radius = {0, 0})
    {
        GameObject& root = Make("CoinClone");
        GameObject& o = Make("Coin", &root.transform());
        o.SetActive(false);
        o.transform().SetLocalScale({0.5f, 0.5f, 0.5f});
        o.AddComponent<Rigidbody>();
        o.AddComponent<SphereCollider>().SetRadius(0.5f);
        Coin& coin = o.AddComponent<Coin>();
        coin.countPrice = 3;
        coin.durationAnim = 1;
        coin.jumpPower = 1;
        coin.minMaxRadius = radius;
        o.SetActive(true);
        return coin;
    }

    // A player whose coin trigger (on a child, as in the template) stands at `at`.
    TestPlayer& MakePlayer(const std::string& name, Vec3 at)
    {
        GameObject& o = Make(name);
        o.transform().SetPosition(at);
        TestPlayer& player = o.AddComponent<TestPlayer>();
        GameObject& trigger = Make("CoinTrigger", &o.transform());
        auto& volume = trigger.AddComponent<SphereCollider>();
        volume.SetTrigger(true);
        volume.SetRadius(0.6f);
        trigger.AddComponent<CoinTrigger>().player = &player;
        player.OnPickUpCoin.Subscribe([this, name](int value) { Note(name + " +" + std::to_string(value)); });
        return player;
    }

    static bool Collectable(const Coin& coin) { return coin._collider->Enabled(); }
};

TEST_F(CoinTest, TheDropGrowsInHalfTheTimeAndLandsAboveTheDropPointAtHalfItsHeight)
{
    Coin& coin = MakeCoin();
    Frames(1);
    // The drop point's own height is not used: the coin comes to rest on the ground.
    coin.Spawn({0, 1, 0}, {5, 3, -2});
    EXPECT_EQ(coin.transform().LocalScale(), Vec3(0, 0, 0));
    EXPECT_EQ(coin.transform().Position(), Vec3(0, 1, 0));
    EXPECT_FALSE(Collectable(coin));

    Frames(25);
    EXPECT_NEAR(coin.transform().LocalScale().x, 0.5f, 1e-5f) << "full size after half the drop";
    EXPECT_GT(coin.transform().Position().y, 0.5f) << "still in the air";
    Frames(24);
    EXPECT_FALSE(Collectable(coin)) << "one frame before the end of the jump";
    Frames(1);
    EXPECT_TRUE(Collectable(coin));
    const Vec3 p = coin.transform().Position();
    EXPECT_NEAR(p.x, 5, 1e-4f);
    EXPECT_NEAR(p.y, 0.25f, 1e-4f);
    EXPECT_NEAR(p.z, -2, 1e-4f);

    // The spin turns the whole way round rather than the short way to where it started.
    Frames(25);
    EXPECT_NEAR(coin.transform().EulerAngles().y, 90, 1);
    EXPECT_NEAR(coin.transform().Position().y, 0.25f, 1e-3f) << "rests on the ground";
    EXPECT_EQ(engine.Service<CoinStats>().coinsDropped, 1);
    EXPECT_TRUE(coin.rigidBody->IsKinematic()) << "code alone places a coin";
}

TEST_F(CoinTest, AWaitingCoinTurnsOnlyItsMeshAndItsTriggerStandsStill)
{
    Coin& coin = MakeCoin();
    GameObject& mesh = Make("Mesh", &coin.transform());
    coin.spin = &mesh.transform();
    Frames(1);
    coin.Spawn({0, 1, 0}, {2, 0, 0});
    Frames(50);
    ASSERT_TRUE(Collectable(coin));
    const Mat4 landed = coin.transform().LocalToWorld();
    Frames(25);
    EXPECT_NEAR(mesh.transform().EulerAngles().y, 90, 1);
    EXPECT_EQ(std::memcmp(&landed, &coin.transform().LocalToWorld(), sizeof(Mat4)), 0)
        << "the collider's object has not moved by a bit";

    // Picked up, the mesh goes with it.
    GameObject& target = Make("Target");
    target.transform().SetPosition({6, 0, 0});
    coin.PickUp(target.transform(), nullptr);
    Frames(10);
    EXPECT_GT(mesh.transform().Position().x, 2.5f);
}

TEST_F(CoinTest, WaitingCoinsTurnFromWhenEachLandedOnOneClockThatGoesWithTheLastOne)
{
    Coin& a = MakeCoin();
    Coin& b = MakeCoin();
    auto yaw = [](Coin& coin, float degrees)
    { return SameRotation(coin.transform().Rotation(), Quat::Euler(0, degrees, 0), 0.1f); };
    auto& tweens = engine.Tweens();
    Frames(1);
    a.PlayAnimRotate();
    Frames(25);
    EXPECT_TRUE(yaw(a, 90));
    b.PlayAnimRotate();
    Frames(25);
    EXPECT_TRUE(yaw(a, 180));
    EXPECT_TRUE(yaw(b, 90)) << "from its own landing, not from the other's";
    EXPECT_EQ(tweens.ActiveCount(), 1u);

    // Disabled, a coin stands where it was; enabled again it turns on from there.
    b.SetEnabled(false);
    Frames(10);
    EXPECT_TRUE(yaw(a, 216));
    EXPECT_TRUE(yaw(b, 90));
    b.SetEnabled(true);
    Frames(10);
    EXPECT_TRUE(yaw(b, 126));

    scene().Destroy(&a.transform().Parent()->gameObject());
    Frames(1);
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    scene().Destroy(&b.transform().Parent()->gameObject());
    Frames(1);
    EXPECT_EQ(tweens.ActiveCount(), 0u) << "the clock goes with the last waiting coin";
}

// A spin only shows: a waiting coin whose mesh the last render list left out (off screen, or no
// list at all in a headless run) is not turned, and once drawn again it shows the clock's turn.
TEST_F(CoinTest, ACoinOffScreenIsNotTurnedAndShowsTheClocksTurnOnceDrawnAgain)
{
    engine.Input().SetScreenSize(540, 960);
    GameObject& eye = Make("Camera");
    eye.transform().SetPosition({0, 8, -8});
    eye.transform().LookAt({0, 0, 0});
    eye.AddComponent<Camera>();
    testing_support::DrawnFrames drawn(engine);

    Coin& seen = MakeCoin();
    Coin& away = MakeCoin();
    for (Coin* coin : {&seen, &away})
        coin->gameObject().AddComponent<MeshRenderer>().SetMesh("coin");
    away.transform().Parent()->SetPosition({400, 0, 0});
    auto yaw = [](Coin& coin) { return coin.transform().EulerAngles().y; };
    Frames(1);
    seen.PlayAnimRotate();
    away.PlayAnimRotate();
    Frames(25);
    EXPECT_NEAR(yaw(seen), 90, 1);
    EXPECT_NEAR(yaw(away), 0, 1e-3f) << "not drawn, not turned";

    away.transform().Parent()->SetPosition({1, 0, 0});
    Frames(1); // drawn at the end of this frame
    Frames(1);
    EXPECT_TRUE(SameRotation(away.transform().Rotation(), seen.transform().Rotation(), 0.1f))
        << "the clock's turn, not where it stood";
}

TEST_F(CoinTest, TheLandingSpotLiesWithinTheRadiusBand)
{
    Random::Global().Seed(7);
    for (int i = 0; i < 20; ++i)
    {
        Coin& coin = MakeCoin({1, 2});
        Frames(1);
        coin.Spawn({0, 1, 0}, {3, 0, 4});
        Frames(51);
        Vec3 d = coin.transform().Position() - Vec3(3, 0, 4);
        d.y = 0;
        EXPECT_GE(d.Length(), 1 - 1e-4f);
        EXPECT_LE(d.Length(), 2 + 1e-4f);
        scene().Destroy(&coin.transform().Parent()->gameObject());
    }
}

TEST_F(CoinTest, TheTriggerTakesALandedCoinOnceAndOnlyOnePlayerIsPaid)
{
    // Both players stand where the coin lands, and the coin flies right through the first one.
    MakePlayer("A", {4, 0, 0});
    MakePlayer("B", {4, 0, 0.3f});
    Coin& coin = MakeCoin();
    Ref<GameObject> clone(&coin.transform().Parent()->gameObject());
    Frames(1);
    coin.Spawn({4, 0.5f, 0}, {4, 0, 0});
    Frames(49);
    EXPECT_TRUE(Take().empty()) << "picked up while dropping";
    EXPECT_TRUE(coin.rigidBody->IsKinematic());

    Frames(2); // lands, then the next physics step sees it
    EXPECT_FALSE(coin._collider->Enabled()) << "the pick-up switches the collider off at once";
    Frames(40);
    EXPECT_EQ(Take(), (testing_support::Trace{"A +3"}));
    EXPECT_FALSE(clone) << "the whole clone is removed";
    EXPECT_EQ(engine.Service<CoinStats>().coinsCollected, 1);
}

TEST_F(CoinTest, ThePickUpStartsWhereTheCoinIsAndEndsExactlyOnAMovingTarget)
{
    Coin& coin = MakeCoin();
    Ref<GameObject> clone(&coin.transform().Parent()->gameObject());
    GameObject& target = Make("Target");
    target.transform().SetPosition({2, 0, 0});
    Frames(1);
    coin.transform().SetPosition({0, 0.25f, 0});
    int credited = 0;
    Vec3 endPosition, endScale{1, 1, 1};
    coin.PickUp(target.transform(),
                [&](int value)
                {
                    credited += value;
                    endPosition = coin.transform().Position();
                    endScale = coin.transform().LocalScale();
                });
    EXPECT_EQ(coin.transform().Position(), Vec3(0, 0.25f, 0)) << "f is 0 in the first frame";
    EXPECT_EQ(coin.transform().LocalScale(), Vec3(0.5f, 0.5f, 0.5f));

    Vec3 last;
    for (int i = 0; i < 40 && credited == 0; ++i)
    {
        last = target.transform().Position() + Vec3(0, 0, 0.1f);
        target.transform().SetPosition(last);
        Frames(1);
    }
    EXPECT_EQ(credited, 3);
    EXPECT_EQ(endPosition, last);
    EXPECT_EQ(endScale, Vec3(0, 0, 0));
    EXPECT_NEAR(engine.Time().time, 0.02 + 0.5 + 0.02, 0.021) << "the flight takes half of durationAnim";
    EXPECT_FALSE(clone) << "removed at the end of the frame it arrived in";

    // Without a callback the coin still goes, crediting nobody.
    Coin& other = MakeCoin();
    Ref<GameObject> otherClone(&other.transform().Parent()->gameObject());
    Frames(1);
    other.PickUp(target.transform(), nullptr);
    Frames(30);
    EXPECT_FALSE(otherClone);
}
} // namespace
