#include "PhysicsFixture.hpp"

#include <cmath>

using namespace platform;
using testing_support::Trace;

namespace
{
std::string Ev(const std::string& event, uint64_t step)
{
    return event + "@" + std::to_string(step);
}

size_t Count(const Trace& t, const std::string& prefix)
{
    size_t n = 0;
    for (const auto& s : t)
        if (s.rfind(prefix, 0) == 0)
            ++n;
    return n;
}

class TriggerTest : public testing_support::PhysicsTest
{
};
} // namespace

TEST_F(TriggerTest, BodyWalkingThroughAZoneHearsEnterThenStaysThenExit)
{
    GameObject& zone = At("zone", {0, 0, 0});
    AddBox(zone, {2, 2, 2}, true);
    Record(zone, "zone");
    GameObject& ball = At("ball", {-2, 0, 0});
    AddSphere(ball, 0.25f);
    AddBody(ball, false).velocity = {5, 0, 0}; // 0.1 m a step: touches at step 8, gone at step 33

    Frames(40);
    Trace expected;
    for (uint64_t k = 8; k <= 33; ++k)
    {
        const char* what = k == 8 ? "enter" : (k == 33 ? "exit" : "stay");
        expected.push_back(Ev(std::string("zone.") + what + "(ball)", k));
    }
    EXPECT_EQ(Take(), expected);
    EXPECT_EQ(world().OverlapCount(), 0u);
}

TEST_F(TriggerTest, BothSidesHearEachEventFirstJoinedFirst)
{
    GameObject& zone = At("zone", {0, 0, 0});
    AddBox(zone, {2, 2, 2}, true);
    Record(zone, "zone");
    GameObject& ball = At("ball", {0.5f, 0, 0});
    AddSphere(ball, 0.25f);
    Record(ball, "ball");

    Frames(2);
    ball.transform().SetPosition({5, 0, 0});
    Frames(2);
    EXPECT_EQ(Take(), (Trace{"zone.enter(ball)@1", "ball.enter(zone)@1", "zone.stay(ball)@2",
                             "ball.stay(zone)@2", "zone.exit(ball)@3", "ball.exit(zone)@3"}));
}

TEST_F(TriggerTest, ChangingAStillCollidersShapeOrRoleIsSeenInTheNextStep)
{
    GameObject& zone = At("zone", {0, 0, 0});
    BoxCollider& box = AddBox(zone, {1, 1, 1}, true);
    Record(zone, "zone");
    GameObject& post = At("post", {2, 0, 0});
    SphereCollider& sphere = AddSphere(post, 0.5f);

    Frames(2);
    box.SetSize({4, 1, 1}); // reaches the post
    Frames(2);
    sphere.SetCenter({0, 5, 0});
    Frames(1);
    sphere.SetCenter({});
    Frames(1);
    box.SetTrigger(false); // two solids never report
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"zone.enter(post)@3", "zone.stay(post)@4", "zone.exit(post)@5",
                             "zone.enter(post)@6", "zone.exit(post)@7"}));
}

TEST_F(TriggerTest, TwoSolidCollidersOrTwoCollidersOfOneObjectNeverReport)
{
    GameObject& a = At("a", {0, 0, 0});
    AddBox(a, {2, 2, 2});
    Record(a, "a");
    GameObject& b = At("b", {0.5f, 0, 0});
    AddSphere(b, 1);
    AddSphere(b, 0.5f, true);
    Record(b, "b");
    Frames(3);
    // The trigger of b overlaps the solid box of a; the two colliders of b ignore each other.
    EXPECT_EQ(Count(trace, "a.enter(b)"), 1u);
    EXPECT_EQ(Count(trace, "b.enter(a)"), 1u);
    EXPECT_EQ(Count(trace, "b.enter(b)"), 0u);
    EXPECT_EQ(world().OverlapCount(), 1u);
}

struct Bounce
{
    const char* name;
    int period;      // physics steps between landings
    float amplitude; // metres above the landing surface at the top of a hop
    bool landingTrigger;
    int landings;       // in 300 steps
    int stepsInContact; // each landing
};

class LandingTest : public testing_support::PhysicsTest, public ::testing::WithParamInterface<Bounce>
{
};

// A feet volume on a visitor (no rigid body: moved by code) hopping on a landing collider.
struct Hopper : Component
{
    Bounce bounce{};
    void onPhysicsStep() override
    {
        double k = double(GetEngine().Time().physicsStepCount);
        double h = 0.05 + bounce.amplitude * std::fabs(std::cos(Pi * k / bounce.period));
        transform().SetLocalPosition({0, float(h), 0});
    }
};

TEST_P(LandingTest, EachLandingEntersExactlyOnce)
{
    const Bounce& b = GetParam();
    GameObject& landing = At("landing", {0, -0.5f, 0});
    AddBox(landing, {4, 1, 4}, b.landingTrigger); // top at y = 0
    GameObject& visitor = At("visitor", {0.3f, 0, 0.2f});
    GameObject& feet = Make("feet", &visitor.transform());
    AddSphere(feet, 0.1f, true);
    Record(feet, "feet");
    feet.AddComponent<Hopper>().bounce = b;

    Frames(1); // starts the hopper
    Take();
    Frames(300);
    Trace t = Take();
    EXPECT_EQ(Count(t, "feet.enter(landing)"), size_t(b.landings));
    EXPECT_EQ(Count(t, "feet.stay(landing)"), size_t(b.landings * (b.stepsInContact - 1)));
    // Strictly alternating enter and exit: a landing is never counted twice.
    char last = 'x';
    for (const auto& s : t)
    {
        if (s.find(".stay") != std::string::npos)
            continue;
        char now = s.find(".enter") != std::string::npos ? 'e' : 'x';
        EXPECT_NE(now, last) << s;
        last = now;
    }
}

// The bottom of the feet dips to -0.05 at a landing; a neighbouring step of a fast hop is 1 cm
// clear of the surface, a slow hop stays within the touch slop for seven steps.
INSTANTIATE_TEST_SUITE_P(Hops, LandingTest,
                         ::testing::Values(Bounce{"FastOnTrigger", 26, 0.5f, true, 12, 1},
                                           Bounce{"FastOnSolid", 26, 0.5f, false, 12, 1},
                                           Bounce{"SlowOnTrigger", 100, 0.5f, true, 3, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Leaving
{
    DisableCollider,
    DeactivateObject,
    DestroyObject,
    DestroyCollider,
};

struct LeaveCase
{
    const char* name;
    Leaving how;
    bool moverHearsExit; // the mover's own (still active) recorder
};

class LeaveTest : public testing_support::PhysicsTest, public ::testing::WithParamInterface<LeaveCase>
{
};

TEST_P(LeaveTest, LeavingDuringAnOverlapGivesOneExitAndNothingAfter)
{
    const LeaveCase& lc = GetParam();
    GameObject& zone = At("zone", {0, 0, 0});
    AddBox(zone, {2, 2, 2}, true);
    Record(zone, "zone");
    GameObject& mover = At("mover", {0, 0, 0});
    SphereCollider& sphere = AddSphere(mover, 0.5f);
    Record(mover, "mover");
    Ref<GameObject> moverRef(&mover);
    Frames(3);
    Take();

    switch (lc.how)
    {
    case Leaving::DisableCollider:
        sphere.SetEnabled(false);
        break;
    case Leaving::DeactivateObject:
        mover.SetActive(false);
        break;
    case Leaving::DestroyObject:
        scene().Destroy(&mover);
        break;
    case Leaving::DestroyCollider:
        scene().Destroy(&sphere);
        break;
    }
    bool destroyed = lc.how == Leaving::DestroyObject || lc.how == Leaving::DestroyCollider;
    // Leaving ends the overlap at once; a destroyed collider leaves in the end-of-frame sweep,
    // after one more step of overlap.
    Trace expected;
    if (destroyed)
        expected = {"zone.stay(mover)@4", "mover.stay(zone)@4"};
    expected.push_back(Ev("zone.exit(mover)", destroyed ? 4 : 3));
    if (lc.moverHearsExit)
        expected.push_back(Ev("mover.exit(zone)", destroyed ? 4 : 3));
    if (!destroyed)
    {
        EXPECT_EQ(Take(), expected);
    }
    Frames(5);
    if (destroyed)
    {
        EXPECT_EQ(Take(), expected);
        EXPECT_EQ(moverRef.Get() != nullptr, lc.how == Leaving::DestroyCollider);
    }
    else
    {
        EXPECT_TRUE(Take().empty());
    }
    EXPECT_EQ(world().OverlapCount(), 0u);
    EXPECT_EQ(world().ColliderCount(), 1u);

    if (lc.how == Leaving::DisableCollider || lc.how == Leaving::DeactivateObject)
    {
        // Coming back is a new overlap.
        sphere.SetEnabled(true);
        mover.SetActive(true);
        Frames(1);
        EXPECT_EQ(Take(), (Trace{"zone.enter(mover)@9", "mover.enter(zone)@9"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveTest,
                         ::testing::Values(LeaveCase{"DisableCollider", Leaving::DisableCollider, true},
                                           LeaveCase{"DeactivateObject", Leaving::DeactivateObject, false},
                                           LeaveCase{"DestroyObject", Leaving::DestroyObject, false},
                                           LeaveCase{"DestroyCollider", Leaving::DestroyCollider, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, DestroyingBothSidesInOneFrameDeliversNothing)
{
    GameObject& zone = At("zone", {0, 0, 0});
    AddBox(zone, {2, 2, 2}, true);
    Record(zone, "zone");
    GameObject& mover = At("mover", {0, 0, 0});
    AddSphere(mover, 0.5f);
    Record(mover, "mover");
    Frames(2);
    Take();
    scene().Destroy(&zone);
    scene().Destroy(&mover);
    Frames(2);
    EXPECT_EQ(Take(), (Trace{"zone.stay(mover)@3", "mover.stay(zone)@3"}));
    EXPECT_EQ(world().ColliderCount(), 0u);
}

namespace
{
// Acts on the other side of the pair from inside its own enter hook.
struct Meddler : Component
{
    enum Act
    {
        DestroyOther,
        DisableOther,
        DisableSelf,
        DisableVictim,
    } act = DestroyOther;
    std::vector<std::string>* out = nullptr;
    Collider* victim = nullptr;
    void onVolumeEnter(Collider& other) override
    {
        out->push_back("meddler.enter(" + other.gameObject().Name() + ")");
        switch (act)
        {
        case DestroyOther:
            GetScene().Destroy(&other.gameObject());
            break;
        case DisableOther:
            other.SetEnabled(false);
            break;
        case DisableSelf:
            GetComponent<Collider>()->SetEnabled(false);
            break;
        case DisableVictim:
            victim->SetEnabled(false);
            break;
        }
    }
    void onVolumeStay(Collider& other) override
    {
        out->push_back("meddler.stay(" + other.gameObject().Name() + ")");
    }
    void onVolumeExit(Collider& other) override
    {
        out->push_back("meddler.exit(" + other.gameObject().Name() + ")");
    }
};
} // namespace

TEST_F(TriggerTest, HookDestroyingTheOtherObjectMidDelivery)
{
    GameObject& zone = At("zone", {0, 0, 0});
    AddBox(zone, {2, 2, 2}, true);
    auto& m = zone.AddComponent<Meddler>();
    m.out = &trace;
    GameObject& mover = At("mover", {0, 0, 0});
    AddSphere(mover, 0.5f);
    Record(mover, "mover");
    GameObject& child = Make("child", &mover.transform());
    child.transform().SetLocalPosition({0.75f, 0, 0}); // clear of the mover's own sphere
    AddSphere(child, 0.2f, true);
    Record(child, "child");

    Frames(1);
    // The doomed object keeps running to the end of the frame, so it still hears its enter;
    // the sweep then ends both of its overlaps and only the surviving zone hears the exits.
    EXPECT_EQ(Take(), (Trace{"meddler.enter(mover)", "mover.enter(zone)@1", "meddler.enter(child)",
                             "child.enter(zone)@1", "meddler.exit(mover)", "meddler.exit(child)"}));
    Frames(3);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(world().ColliderCount(), 1u);
    EXPECT_EQ(world().OverlapCount(), 0u);
}

TEST_F(TriggerTest, HookDisablingTheOtherColliderBeforeItHeardTheEnter)
{
    GameObject& zone = At("zone", {0, 0, 0});
    AddBox(zone, {2, 2, 2}, true);
    auto& m = zone.AddComponent<Meddler>();
    m.out = &trace;
    m.act = Meddler::DisableOther;
    GameObject& mover = At("mover", {0, 0, 0});
    AddSphere(mover, 0.5f);
    Record(mover, "mover");

    Frames(3);
    // The zone hears the exit from inside its enter hook; the mover never heard the enter, so
    // it hears neither.
    EXPECT_EQ(Take(), (Trace{"meddler.enter(mover)", "meddler.exit(mover)"}));
}

TEST_F(TriggerTest, QueuedEventsOfAPairEndedByAnEarlierHookAreDropped)
{
    GameObject& zone = At("zone", {0, 0, 0});
    AddBox(zone, {2, 2, 2}, true);
    auto& m = zone.AddComponent<Meddler>();
    m.out = &trace;
    m.act = Meddler::DisableVictim;
    GameObject& first = At("first", {0.5f, 0, 0});
    AddSphere(first, 0.2f);
    GameObject& second = At("second", {-0.5f, 0, 0});
    m.victim = &AddSphere(second, 0.2f);
    Record(second, "second");

    Frames(3);
    // Both overlaps begin in step 1; delivering the first ends the second before its enter.
    EXPECT_EQ(Take(), (Trace{"meddler.enter(first)", "meddler.stay(first)", "meddler.stay(first)"}));
}

TEST_F(TriggerTest, HookDisablingItsOwnZoneEndsEveryOverlapOfIt)
{
    GameObject& zone = At("zone", {0, 0, 0});
    AddBox(zone, {4, 2, 2}, true);
    Record(zone, "zone");
    auto& m = zone.AddComponent<Meddler>();
    m.out = &trace;
    m.act = Meddler::DisableSelf;
    GameObject& a = At("a", {-1, 0, 0});
    AddSphere(a, 0.2f);
    Record(a, "a");
    GameObject& b = At("b", {1, 0, 0});
    AddSphere(b, 0.2f);
    Record(b, "b");

    Frames(3);
    // The zone is the first side of both pairs: `a` never heard its enter and `b` was dropped
    // before its enter, so neither hears an exit.
    EXPECT_EQ(Take(), (Trace{"zone.enter(a)@1", "meddler.enter(a)", "zone.exit(a)@1", "meddler.exit(a)"}));
    EXPECT_EQ(world().OverlapCount(), 0u);
}

TEST_F(TriggerTest, OnlyEnabledActiveComponentsWithTheHookHearEvents)
{
    struct EnterOnly : Component
    {
        int enters = 0;
        void onVolumeEnter(Collider&) override { ++enters; }
    };
    EXPECT_EQ(Component::HookMaskOf<EnterOnly>(), uint32_t(HookVolumeEnter));
    GameObject& zone = At("zone", {0, 0, 0});
    AddBox(zone, {2, 2, 2}, true);
    testing_support::Recorder& quiet = Record(zone, "quiet");
    quiet.SetEnabled(false);
    auto& enterOnly = zone.AddComponent<EnterOnly>();
    GameObject& mover = At("mover", {0, 0, 0});
    AddSphere(mover, 0.5f);

    Frames(2);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(enterOnly.enters, 1);
    quiet.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"quiet.stay(mover)@3"}));
}

TEST_F(TriggerTest, ChildColliderReportsToItsObjectAndToItsBodysObject)
{
    GameObject& zone = At("zone", {0, 0, 0});
    AddBox(zone, {2, 2, 2}, true);
    Record(zone, "zone");
    GameObject& root = At("root", {-5, 0, 0});
    Record(root, "root"); // above the body: hears nothing
    GameObject& body = Make("body", &root.transform());
    Rigidbody& rb = AddBody(body, false, true);
    Record(body, "body");
    GameObject& hand = Make("hand", &body.transform());
    AddSphere(hand, 0.25f);
    Record(hand, "hand");
    // A trigger of the same body overlapping its hand: never a pair.
    GameObject& sensor = Make("sensor", &body.transform());
    AddSphere(sensor, 0.5f, true);

    Frames(1);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(hand.GetComponent<Collider>()->AttachedRigidbody(), &rb);
    body.transform().SetPosition({0, 0, 0});
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"zone.enter(hand)@2", "hand.enter(zone)@2", "body.enter(zone)@2",
                             "zone.enter(sensor)@2", "body.enter(zone)@2"}));
}

TEST_F(TriggerTest, ColliderBelongsToTheNearestEnabledBodyAboveIt)
{
    GameObject& top = At("top", {});
    Rigidbody& topBody = AddBody(top);
    GameObject& mid = Make("mid", &top.transform());
    Rigidbody& midBody = AddBody(mid);
    GameObject& leaf = Make("leaf", &mid.transform());
    Collider& leafCollider = AddSphere(leaf, 1);
    Collider& midCollider = AddSphere(mid, 1);
    Collider& loose = AddSphere(At("loose", {}), 1);

    EXPECT_EQ(leafCollider.AttachedRigidbody(), &midBody);
    EXPECT_EQ(midCollider.AttachedRigidbody(), &midBody) << "its own object counts";
    EXPECT_EQ(loose.AttachedRigidbody(), nullptr) << "static";
    midBody.SetEnabled(false);
    EXPECT_EQ(leafCollider.AttachedRigidbody(), &topBody);
}

TEST_F(TriggerTest, KinematicBodyMovedByCodeReportsAndIgnoresGravityAndVelocity)
{
    GameObject& zone = At("zone", {0, 0, 0});
    AddBox(zone, {2, 2, 2}, true);
    Record(zone, "zone");
    GameObject& platform = At("platform", {0, 5, 0});
    AddBox(platform, {1, 0.2f, 1});
    Rigidbody& rb = AddBody(platform, true, true);
    rb.velocity = {3, 0, 0};

    Frames(10);
    EXPECT_EQ(platform.transform().Position(), (Vec3{0, 5, 0}));
    EXPECT_TRUE(Take().empty());
    platform.transform().SetPosition({0, 0.5f, 0});
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"zone.enter(platform)@11"}));
}

TEST_F(TriggerTest, RotatedBoxesOverlapAsOrientedBoxes)
{
    // A long thin bar turned 45 degrees about Y (+X towards -Z) lies on the line x = -z; its
    // world box covers x and z up to ±3.6, the bar itself only that diagonal.
    GameObject& bar = At("bar", {0, 0, 0});
    bar.transform().SetEulerAngles({0, 45, 0});
    AddBox(bar, {10, 1, 0.4f}, true);
    Record(bar, "bar");
    GameObject& onBar = At("onBar", {3, 0, -3});
    AddSphere(onBar, 0.3f);
    GameObject& offBar = At("offBar", {3, 0, 3});
    AddSphere(offBar, 0.3f);
    GameObject& box = At("box", {-3, 0, -3});
    box.transform().SetEulerAngles({0, 10, 0});
    AddBox(box, {0.5f, 0.5f, 0.5f});
    GameObject& boxOnBar = At("boxOnBar", {-3, 0, 3});
    boxOnBar.transform().SetEulerAngles({0, 10, 0});
    AddBox(boxOnBar, {0.5f, 0.5f, 0.5f});

    EXPECT_TRUE(bar.GetComponent<Collider>()->Bounds().Contains({3, 0, 3}));
    EXPECT_TRUE(bar.GetComponent<Collider>()->Bounds().Contains({-3, 0, -3}));
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"bar.enter(onBar)@1", "bar.enter(boxOnBar)@1"}));
}

// Enough overlaps end at once for the world to drop them from its tables and renumber the rest;
// the hub's own list of pairs must follow, so leaving still ends exactly the overlaps it has.
TEST_F(TriggerTest, LeavingAfterManyOverlapsEndedEndsExactlyTheRest)
{
    GameObject& hub = At("hub", {0, 0, 0});
    AddBox(hub, {40, 2, 2}, true);
    std::vector<GameObject*> balls;
    for (int i = 0; i < 100; ++i)
    {
        GameObject& ball = At("b" + std::to_string(i), {-19.5f + 0.39f * float(i), 0, 0});
        AddSphere(ball, 0.1f);
        Record(ball, "b" + std::to_string(i));
        balls.push_back(&ball);
    }
    Frames(2);
    EXPECT_EQ(world().OverlapCount(), 100u);
    for (int i = 0; i < 90; ++i)
        balls[i]->transform().SetPosition({0, 10, 0});
    Frames(2);
    EXPECT_EQ(world().OverlapCount(), 10u);
    Take();

    hub.GetComponent<BoxCollider>()->SetEnabled(false);
    Trace expected;
    for (int i = 90; i < 100; ++i)
        expected.push_back(Ev("b" + std::to_string(i) + ".exit(hub)", StepCount()));
    EXPECT_EQ(Take(), expected);
    EXPECT_EQ(world().OverlapCount(), 0u);
    Frames(1);
    EXPECT_TRUE(Take().empty());
}

namespace
{
// On its first stay, gives two objects a listener for stays.
struct Enlister : Component
{
    std::vector<std::string>* out = nullptr;
    std::vector<GameObject*> recruits;
    void onVolumeStay(Collider&) override
    {
        for (GameObject* o : recruits)
        {
            auto& r = o->AddComponent<testing_support::Recorder>();
            r.tag = o->Name();
            r.out = out;
        }
        recruits.clear();
    }
};
} // namespace

TEST_F(TriggerTest, StillOverlapsNobodyHearsStartStayingOnceSomeoneListens)
{
    // Four overlaps that began together, in this order; the first and third unheard. All stand
    // still but the third.
    GameObject& early = At("early", {-10, 0, 0});
    AddBox(early, {2, 2, 2}, true);
    AddSphere(At("post0", {-10, 0, 0}), 0.5f);
    GameObject& zone = At("zone", {0, 0, 0});
    AddBox(zone, {2, 2, 2}, true);
    AddSphere(At("post1", {0, 0, 0}), 0.5f);
    GameObject& late = At("late", {10, 0, 0});
    AddBox(late, {2, 2, 2}, true);
    GameObject& post2 = At("post2", {10, 0, 0});
    AddSphere(post2, 0.5f);
    AddBody(post2, false).velocity = {0.01f, 0, 0}; // drifting, so looked at every step
    GameObject& tail = At("tail", {30, 0, 0});
    AddBox(tail, {2, 2, 2}, true);
    Record(tail, "tail");
    AddSphere(At("post4", {30, 0, 0}), 0.5f);
    auto& enlister = zone.AddComponent<Enlister>();
    enlister.out = &trace;
    enlister.recruits = {&early, &late};

    // A listener that joins during a step's delivery hears the stays that come after it in that
    // step, and from the next step on every stay.
    Frames(3);
    EXPECT_EQ(Take(), (Trace{"tail.enter(post4)@1", "late.stay(post2)@2", "tail.stay(post4)@2",
                             "early.stay(post0)@3", "late.stay(post2)@3", "tail.stay(post4)@3"}));

    GameObject& quiet = At("quiet", {20, 0, 0});
    AddBox(quiet, {2, 2, 2}, true);
    GameObject& post3 = At("post3", {20, 0, 0});
    AddSphere(post3, 0.5f);
    Frames(3);
    Take();
    Record(post3, "post3"); // between steps
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"early.stay(post0)@7", "late.stay(post2)@7", "tail.stay(post4)@7",
                             "post3.stay(quiet)@7"}));
    EXPECT_EQ(world().OverlapCount(), 5u);
}

TEST_F(TriggerTest, AStillColliderSeesItsNewBodyAndAMoveWhoeverReadTheMatrixFirst)
{
    GameObject& zone = At("zone", {0, 0, 0});
    AddBox(zone, {2, 2, 2}, true);
    GameObject& carrier = At("carrier", {0, 0, 0});
    AddBody(carrier, false, true);
    Record(carrier, "carrier");
    GameObject& post = At("post", {0, 0, 0});
    AddSphere(post, 0.25f);

    Frames(2);
    EXPECT_TRUE(Take().empty());
    // Taken up where it stands: the same place, but now its events go to the body's object too.
    post.transform().SetParent(&carrier.transform());
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"carrier.stay(zone)@3"}));
    post.transform().SetParent(nullptr);
    Frames(1);
    EXPECT_TRUE(Take().empty());

    Record(post, "post");
    Frames(1);
    Take();
    post.transform().SetPosition({5, 0, 0});
    (void)post.transform().LocalToWorld(); // another reader refreshes the matrix before the step
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"post.exit(zone)@6"}));
}

// A still collider is read only when something tells the world about it: a body that joins above
// it, leaves, or turns dynamic must each reach it, though neither it nor its transform changed.
TEST_F(TriggerTest, AStillColliderHearsOfABodyJoiningLeavingOrTurningDynamicAboveIt)
{
    GameObject& zone = At("zone", {0, 0, 0});
    AddBox(zone, {2, 2, 2}, true);
    GameObject& carrier = At("carrier", {0, 0, 0});
    Record(carrier, "carrier");
    GameObject& arm = Make("arm", &carrier.transform());
    Record(arm, "arm");
    GameObject& post = Make("post", &arm.transform());
    AddSphere(post, 0.25f);

    Frames(2);
    EXPECT_TRUE(Take().empty()) << "the carrier is no body: the post's events are the post's";
    Rigidbody& body = AddBody(carrier, false, true);
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"carrier.stay(zone)@3"}));
    Rigidbody& nearer = AddBody(arm, false, true);
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"arm.stay(zone)@4"}));
    nearer.SetEnabled(false);
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"carrier.stay(zone)@5"})) << "the body above takes over";
    body.SetEnabled(false);
    Frames(1);
    EXPECT_TRUE(Take().empty());
    body.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"carrier.stay(zone)@7"}));
    body.velocity = {0, -100, 0};
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"carrier.stay(zone)@8"})) << "kinematic: velocity moves nothing";
    body.SetKinematic(false);
    Frames(1);
    EXPECT_EQ(Take(), (Trace{"carrier.exit(zone)@9"}));
    EXPECT_LT(post.transform().Position().y, -1.5f);
}

// A still collider's transform is not read while it has told the world nothing; every way of
// moving one must still be seen: colliders sharing an object (one of them gone since), a collider
// under a parent that moves, and an object some other system watches (read every step instead).
TEST_F(TriggerTest, EveryStillColliderSeesItsMoveWhateverShareOrWatchOfItsTransform)
{
    struct OtherWatcher final : Transform::Watcher
    {
        void WorldMayChange(uint32_t) override { ++told; }
        int told = 0;
    } other;

    GameObject& zone = At("zone", {0, 0, 0});
    AddBox(zone, {20, 2, 20}, true);
    Record(zone, "zone");
    GameObject& twins = At("twins", {1, 0, 0});
    AddSphere(twins, 0.25f);
    BoxCollider& middle = AddBox(twins, {0.5f, 0.5f, 0.5f});
    AddCapsule(twins, 0.25f, 1);
    GameObject& holder = At("holder", {-1, 0, 0});
    GameObject& child = At("child", {-1, 0, 2}, &holder.transform());
    AddSphere(child, 0.25f);
    GameObject& watched = At("watched", {0, 0, -2});
    ASSERT_TRUE(watched.transform().Watch(other, 7));
    AddSphere(watched, 0.25f);
    auto exits = [&]
    {
        Trace out;
        for (const std::string& e : Take())
            if (e.find(".stay(") == std::string::npos)
                out.push_back(e);
        return out;
    };
    Frames(2);
    EXPECT_EQ(exits(), (Trace{"zone.enter(twins)@1", "zone.enter(twins)@1", "zone.enter(twins)@1",
                              "zone.enter(child)@1", "zone.enter(watched)@1"}));

    middle.SetEnabled(false); // out of the middle of its object's chain
    Frames(1);
    EXPECT_EQ(exits(), (Trace{"zone.exit(twins)@2"}));

    twins.transform().SetPosition({50, 0, 0});
    holder.transform().SetPosition({-50, 0, 0});
    watched.transform().SetPosition({0, 0, -50});
    Frames(1);
    EXPECT_EQ(exits(), (Trace{"zone.exit(twins)@4", "zone.exit(twins)@4", "zone.exit(child)@4",
                              "zone.exit(watched)@4"}));
    EXPECT_EQ(other.told, 1) << "the other watcher keeps its transform";
    watched.transform().Unwatch(other);
}
