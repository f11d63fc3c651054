// The player: stick to velocity and turn, the run animation, coins, the camera pulled back as
// the body fills, and a whole pump visit on the real components.
#include "CharacterFixture.hpp"

#include "characters/CoinTrigger.hpp"
#include "characters/PlayerController.hpp"
#include "characters/PlayerInflateController.hpp"
#include "characters/PlayerMovement.hpp"
#include "flow/CameraController.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/render/FollowCamera.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Joystick.hpp"

namespace characters_test
{
namespace
{
// Covers the player in two stages. PlayerMovementTest runs one first frame, then calls Move and
// ActivateMovement directly and reads the rigidbody's velocity and heading. PlayerTest wires the
// real joystick, movement, inflation, animation and camera together, pushes stick events into the
// engine's input and lets frames carry them through. Both share the fixture's settings object with
// the code under test, so a test can alter a speed or turn rate on it. In PlayerTest the player
// has to be made active before the stick moves it.
class PlayerMovementTest : public CharacterTest
{
protected:
    PlayerMovementTest()
    {
        settings->speed = settings->currentSpeed = 4;
        settings->speedTurn = 50; // a whole turn in one step of 0.02 s
        GameObject& o = Make("Player");
        body = &o.AddComponent<Rigidbody>();
        body->useGravity = false;
        movement = &o.AddComponent<PlayerMovement>();
        movement->SetSettingsCharacter(settings);
        Frames(1);
    }
    Transform& transform() { return movement->transform(); }

    Rigidbody* body = nullptr;
    PlayerMovement* movement = nullptr;
};

TEST_F(PlayerMovementTest, TheStickDrivesTheGroundVelocityAndTurnsTowardsTheTravel)
{
    struct Case
    {
        const char* what;
        Vec2 stick;
        float modifier;
        Vec3 velocity; // y: kept from before
        Vec3 forward;
    };
    // Stick x maps to world x and stick y to world z, at speed 4 times the modifier. The diagonal
    // stick has length 1, so (-0.6, -0.8) gives (-2.4, -3.2).
    const Case cases[] = {
        {"up, empty", {0, 1}, 1, {0, -3, 4}, {0, 0, 1}},
        {"up, full", {0, 1}, 0.5f, {0, -3, 2}, {0, 0, 1}},
        {"right", {1, 0}, 1, {4, -3, 0}, {1, 0, 0}},
        {"down-left", {-0.6f, -0.8f}, 1, {-2.4f, -3, -3.2f}, {-0.6f, 0, -0.8f}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        // Starting from 135 degrees and a ground velocity of (7, 7), no case can pass by leaving
        // either as it was.
        transform().SetRotation(Quat::Euler(0, 135, 0));
        body->velocity = {7, -3, 7};
        // The modifier outlasts a Move, so each case sets its own; otherwise the 0.5 of the full
        // body would slow the next one.
        movement->SetSpeedModifier(k.modifier);
        movement->Move(k.stick.x, k.stick.y);
        EXPECT_TRUE(NearlyEqual(body->velocity, k.velocity));
        EXPECT_TRUE(NearlyEqual(transform().Forward(), k.forward));
        EXPECT_EQ(movement->horizontal, k.stick.x);
        EXPECT_EQ(movement->vertical, k.stick.y);
    }
}

TEST_F(PlayerMovementTest, AReleasedStickStopsTheGroundMotionKeepsTheFallAndDoesNotTurn)
{
    movement->Move(1, 0);
    const Quat heading = transform().Rotation();
    body->velocity.y = -2;
    movement->Move(0, 0);
    EXPECT_TRUE(NearlyEqual(body->velocity, Vec3(0, -2, 0)));
    EXPECT_EQ(transform().Rotation(), heading);
    EXPECT_EQ(movement->CurrentSpeed(), 0);
}

TEST_F(PlayerMovementTest, TurningIsASlerpByTurnRateTimesTheStep)
{
    // 25 * 0.02 = 0.5 of the remaining angle per step: from 0 towards 90 goes to 45, then half of
    // the last 45 gives 67.5. The movement reads the rate from the shared settings, so changing it
    // here is enough.
    settings->speedTurn = 25; // half the way in one step of 0.02 s
    movement->Move(1, 0);
    EXPECT_TRUE(SameRotation(transform().Rotation(), Quat::Euler(0, 45, 0)));
    movement->Move(1, 0);
    EXPECT_TRUE(SameRotation(transform().Rotation(), Quat::Euler(0, 67.5f, 0)));
}

TEST_F(PlayerMovementTest, CurrentSpeedSignalsMovementAndNeverExceedsOne)
{
    movement->Move(0, 1);
    EXPECT_EQ(movement->CurrentSpeed(), 1); // 4 units a second, capped
    settings->SetSpeed(0.5f);
    movement->Move(0, 1);
    EXPECT_FLOAT_EQ(movement->CurrentSpeed(), 0.5f);
    // The body pushed against a wall: input, but no ground speed.
    body->velocity = {0, 0, 0};
    EXPECT_EQ(movement->CurrentSpeed(), 0);
}

TEST_F(PlayerMovementTest, SwitchingMovementStopsTheBodyAndClearsTheInput)
{
    movement->Move(0.5f, 0.5f);
    body->velocity.y = -1;
    // Unlike a released stick, switching off also clears the vertical speed, here -1.
    movement->ActivateMovement(false);
    EXPECT_EQ(body->velocity, Vec3::Zero());
    EXPECT_EQ(movement->horizontal, 0);
    EXPECT_EQ(movement->vertical, 0);
    const Quat heading = transform().Rotation();
    // While switched off, Move does not even store the stick, so no input is left to act on later.
    movement->Move(1, 0);
    EXPECT_EQ(body->velocity, Vec3::Zero());
    EXPECT_EQ(movement->horizontal, 0);
    EXPECT_EQ(transform().Rotation(), heading);
    EXPECT_EQ(movement->CurrentSpeed(), 0);

    // Speed picked up while switched off must not carry over, so switching on clears the velocity
    // as well.
    body->velocity = {1, 1, 1};
    movement->ActivateMovement(true);
    EXPECT_EQ(body->velocity, Vec3::Zero());
    movement->Move(1, 0);
    EXPECT_TRUE(NearlyEqual(body->velocity, Vec3(4, 0, 0)));
}

// The whole player on the real components, steered with the gamepad stick through the joystick.
class PlayerTest : public CharacterTest
{
protected:
    static constexpr Vec3 DefaultOffset{0, 8, -8};
    static constexpr Vec3 EndOffset{0, 12, -14};

    PlayerTest()
    {
        settings->speed = settings->currentSpeed = 4;
        settings->speedTurn = 10;
        Batch(
            [&]
            {
                GameObject& canvas = Make("Canvas");
                canvas.AddComponent<Canvas>();
                joystick = &Make("Joystick", &canvas.transform()).AddComponent<Joystick>();

                GameObject& cam = Make("Camera");
                follow = &cam.AddComponent<FollowCamera>();
                follow->SetFollowOffset(DefaultOffset);
                camera = &cam.AddComponent<CameraController>();
                camera->playerCamera = follow;
                camera->defaultFollowOffset = DefaultOffset;
                camera->endFollowOffset = EndOffset;

                object = &Make("Player");
                Rigidbody& rb = object->AddComponent<Rigidbody>();
                // The scene has no floor, so gravity would pull the player down.
                rb.useGravity = false;
                body = &rb;
                movement = &object->AddComponent<PlayerMovement>();
                animator = &Animate(*object, "animators/Character.json");
                object->AddComponent<CharacterAnimation>();
                SkinnedMeshRenderer& mesh =
                    Make("Body", &object->transform()).AddComponent<SkinnedMeshRenderer>();
                mesh.SetMesh("character");
                inflate = &object->AddComponent<PlayerInflateController>();
                inflate->capacity = 8;
                inflate->durationInflate = 0.2f;
                inflate->skinnedMeshRenderer = &mesh;
                for (int i = 0; i < 4; ++i)
                {
                    PlayerInflateController::BlendShapeInflate shape;
                    shape.index = i;
                    inflate->blendShapeInflates.push_back(shape);
                }
                player = &object->AddComponent<PlayerController>();
                // Only the player gets the settings here; the movement has to receive them from it
                // on creation.
                player->settingsCharacter = settings;
                player->joystick = joystick;
                player->cameraController = camera;
            });
        Frames(1);
    }

    // A pushed stick position stays until the next event, so tests let go by pushing zero axes.
    void Stick(Vec2 axes) { engine.Input().Push(InputEvent::Stick(axes)); }
    Vec3 Ground() const { return {body->velocity.x, 0, body->velocity.z}; }

    Joystick* joystick = nullptr;
    FollowCamera* follow = nullptr;
    CameraController* camera = nullptr;
    GameObject* object = nullptr;
    Rigidbody* body = nullptr;
    PlayerMovement* movement = nullptr;
    Animator* animator = nullptr;
    PlayerInflateController* inflate = nullptr;
    PlayerController* player = nullptr;
};

TEST_F(PlayerTest, OnCreationFindsItsMovementAndHandsItTheSettings)
{
    EXPECT_EQ(player->playerMovement.Get(), movement);
    EXPECT_EQ(movement->SettingsCharacter(), settings);
    EXPECT_EQ(inflate->characterController.Get(), player);
}

TEST_F(PlayerTest, BeforeTheLevelStartsTheStickIsIgnored)
{
    Stick({0, 1});
    Frames(5);
    EXPECT_EQ(Ground(), Vec3::Zero());
    EXPECT_FALSE(animator->GetBool(HashRun));
}

TEST_F(PlayerTest, ActiveItRunsWithTheStickAndStopsWhenReleased)
{
    player->SetIsActive(true);
    Stick({0, 1});
    // Two frames are run for the event to pass from the input through the joystick to the body and
    // the animator. The velocity is at the full 4 by then, without a long ramp.
    Frames(2);
    EXPECT_TRUE(NearlyEqual(Ground(), Vec3(0, 0, 4)));
    EXPECT_TRUE(animator->GetBool(HashRun));
    EXPECT_GT(object->transform().Position().z, 0);

    Stick({0, 0});
    Frames(2);
    EXPECT_EQ(Ground(), Vec3::Zero());
    EXPECT_FALSE(animator->GetBool(HashRun));

    // Inside the dead zone is no input at all.
    Stick({joystick->deadZone * 0.5f, 0});
    Frames(2);
    EXPECT_EQ(Ground(), Vec3::Zero());
    EXPECT_FALSE(animator->GetBool(HashRun));
}

TEST_F(PlayerTest, TheCameraIsPulledBackAsTheBodyFills)
{
    inflate->Inflate(4);
    Seconds(0.5f);
    EXPECT_TRUE(NearlyEqual(follow->FollowOffset(), EndOffset));
    inflate->GetInflate(1); // the last shape: 3 of 4 left
    Seconds(0.5f);
    // Three quarters of the way from (0, 8, -8) to (0, 12, -14) is (0, 11, -12.5).
    EXPECT_TRUE(NearlyEqual(follow->FollowOffset(), Lerp(DefaultOffset, EndOffset, 0.75f)));
}

TEST_F(PlayerTest, ACoinThatArrivesReportsItsValueToEverySubscriber)
{
    // The fake coin only keeps the callback, so the test decides when the coin arrives and can
    // make it do so several times.
    FakeCoin& coin = Make("Coin").AddComponent<FakeCoin>();
    player->PickUpCoin(coin);
    EXPECT_EQ(coin.target, &object->transform());
    ASSERT_TRUE(coin.endAnim);
    coin.endAnim(5); // nobody listens yet: nothing happens

    std::vector<int> booked, other;
    EventToken token = player->OnPickUpCoin.Subscribe([&](int v) { booked.push_back(v); });
    player->OnPickUpCoin.Subscribe([&](int v) { other.push_back(v); });
    coin.endAnim(3);
    player->OnPickUpCoin.Unsubscribe(token);
    coin.endAnim(2);
    EXPECT_EQ(booked, std::vector<int>{3});
    EXPECT_EQ(other, (std::vector<int>{3, 2}));

    // A coin that lands after the player is gone is not booked.
    scene().Destroy(object);
    // The frame lets the destruction take effect. The coin still holds its callback, which must
    // then do nothing instead of reaching a destroyed player.
    Frames(1);
    coin.endAnim(7);
    EXPECT_EQ(other, (std::vector<int>{3, 2}));
}

TEST_F(PlayerTest, TheCoinTriggerHandsOnlyCoinsToThePlayer)
{
    GameObject& zone = Make("CoinZone", &object->transform());
    zone.AddComponent<SphereCollider>().SetTrigger(true);
    zone.AddComponent<CoinTrigger>().player = player;

    GameObject& coinObject = Make("Coin");
    coinObject.transform().SetPosition({0.2f, 0, 0});
    coinObject.AddComponent<SphereCollider>().SetRadius(0.2f);
    FakeCoin& coin = coinObject.AddComponent<FakeCoin>();
    // The rock mirrors the coin in size and distance and lacks only the coin component, so the
    // trigger has to tell them apart by that.
    GameObject& rock = Make("Rock");
    rock.transform().SetPosition({-0.2f, 0, 0});
    rock.AddComponent<SphereCollider>().SetRadius(0.2f);

    // The contact comes from the physics here, and the coin is picked up once although three
    // frames pass.
    Frames(3);
    EXPECT_EQ(coin.pickUps, 1);
    EXPECT_EQ(coin.target, &object->transform());
}

TEST_F(PlayerTest, APumpVisitFillsTheBodyAndTheFirstMoveLeavesAtTheSlowerSpeed)
{
    // Ticks of 0.5 fill the four shapes in 8 ticks, about 0.72 s, well within the frame limit.
    // Counts of 50 and 100 are exact in float, so the wait below can compare the total with 1.
    PumpController& pump = MakePump(0.09f, 0.5f);
    GameObject& spot = Make("Spot");
    spot.transform().SetPosition({1, 0, 1});
    player->SetIsActive(true);
    Frames(1);

    player->ActivatePump(spot.transform(), pump);
    Stick({1, 0}); // ignored while it steps onto the pump
    Frames(5);
    EXPECT_EQ(movement->CurrentSpeed(), 0);
    // The stick is let go before pumping begins, since a move in the pump state ends the visit.
    Stick({0, 0});

    ASSERT_GT(FramesUntil([&] { return inflate->GetTotalPrecent() == 1; }), 0);
    EXPECT_EQ(player->stateAction, BaseCharacterController::StateAction::pump);
    EXPECT_FLOAT_EQ(animator->GetFloat(HashInflated), 1);
    // The 0.09 s interval is shorter than the 0.2 s tween, so the scale tween is cut off before it
    // ends and only nears 2; hence the tolerance.
    Seconds(0.2f);
    // Still pumped while full: each tick restarts the scale tween towards 2.
    EXPECT_NEAR(object->transform().LocalScale().x, 2.0f, 0.01f);

    // This move ends the pump state, and the full body halves the speed: 4 * 0.5 = 2.
    Stick({0, 1});
    Frames(3);
    EXPECT_EQ(player->stateAction, BaseCharacterController::StateAction::none);
    EXPECT_FALSE(pump.IsActive());
    EXPECT_TRUE(NearlyEqual(Ground(), Vec3(0, 0, 2)));
}
} // namespace
} // namespace characters_test
