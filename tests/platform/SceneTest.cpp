#include "EngineFixture.hpp"

using namespace platform;
using testing_support::Trace;

namespace
{
std::vector<std::string>* gTrace = nullptr;

struct Hooked : Component
{
    std::string tag = "?";
    void Say(const char* what) { gTrace->push_back(tag + "." + what); }
    void onCreated() override { Say("created"); }
    void onEnabled() override { Say("enabled"); }
    void onStarted() override { Say("started"); }
    void onPhysicsStep() override { Say("physics"); }
    void onFrame() override { Say("frame"); }
    void onLateFrame() override { Say("late"); }
    void onDisabled() override { Say("disabled"); }
};

struct Quiet : Component
{
};

struct IThing
{
    virtual ~IThing() = default;
    virtual int Value() const = 0;
};
struct Thing : Component, IThing
{
    int Value() const override { return 7; }
};

class SceneTest : public testing_support::EngineTest
{
protected:
    SceneTest() { gTrace = &trace; }
};
} // namespace

TEST_F(SceneTest, HookMaskFollowsOverrides)
{
    EXPECT_EQ(Component::HookMaskOf<Quiet>(), 0u);
    EXPECT_EQ(Component::HookMaskOf<Hooked>(), HookFrame | HookPhysicsStep | HookLateFrame);
}

TEST_F(SceneTest, BatchRunsEveryCreatedBeforeAnyEnabledAndStartsNextFrame)
{
    scene().BeginBatch();
    GameObject& a = Make("a");
    GameObject& b = Make("b", &a.transform());
    auto& ha = a.AddComponent<Hooked>();
    ha.tag = "a";
    auto& hb = b.AddComponent<Hooked>();
    hb.tag = "b";
    EXPECT_TRUE(trace.empty()) << "dormant until the batch ends";
    scene().EndBatch(true);
    EXPECT_EQ(Take(), (Trace{"a.created", "b.created", "a.enabled", "b.enabled"}));

    engine.Frame(Dt);
    EXPECT_EQ(Take(), (Trace{"a.started", "b.started", "a.physics", "b.physics", "a.frame", "b.frame",
                             "a.late", "b.late"}));
}

TEST_F(SceneTest, AbandonedBatchLeavesNothingAndRunsNoHook)
{
    Make("keeper");
    scene().BeginBatch();
    GameObject& a = Make("a");
    Make("child", &a.transform()).AddComponent<Hooked>();
    Ref<GameObject> ra(&a);
    scene().EndBatch(false);
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(ra);
    EXPECT_EQ(scene().ObjectCount(), 1u);
}

TEST_F(SceneTest, InactiveObjectDefersCreationUntilActivated)
{
    GameObject& o = Make("o");
    o.SetActive(false);
    auto& h = o.AddComponent<Hooked>();
    h.tag = "o";
    Frames(2);
    EXPECT_TRUE(Take().empty());
    o.SetActive(true);
    EXPECT_EQ(Take(), (Trace{"o.created", "o.enabled"}));
    engine.Frame(Dt);
    EXPECT_EQ(Take(), (Trace{"o.started", "o.physics", "o.frame", "o.late"}));
    o.SetActive(false);
    engine.Frame(Dt);
    EXPECT_EQ(Take(), (Trace{"o.disabled"}));
}

TEST_F(SceneTest, DisabledComponentStartsOnlyOnceEnabled)
{
    GameObject& o = Make("o");
    auto& h = o.AddComponent<Hooked>();
    h.tag = "o";
    h.SetEnabled(false);
    Take();
    Frames(2);
    EXPECT_TRUE(Take().empty());
    h.SetEnabled(true);
    engine.Frame(Dt);
    EXPECT_EQ(Take(), (Trace{"o.enabled", "o.started", "o.physics", "o.frame", "o.late"}));
}

TEST_F(SceneTest, ParentDeactivationReachesChildren)
{
    GameObject& p = Make("p");
    GameObject& c = Make("c", &p.transform());
    auto& h = c.AddComponent<Hooked>();
    h.tag = "c";
    engine.Frame(Dt);
    Take();
    p.SetActive(false);
    EXPECT_FALSE(c.ActiveInHierarchy());
    EXPECT_TRUE(c.ActiveSelf());
    EXPECT_EQ(Take(), (Trace{"c.disabled"}));
    p.SetActive(true);
    EXPECT_EQ(Take(), (Trace{"c.enabled"}));
}

TEST_F(SceneTest, DestructionIsDeferredToTheEndOfTheFrame)
{
    struct Destroyer : Component
    {
        GameObject* victim = nullptr;
        void onFrame() override
        {
            if (victim)
                GetScene().Destroy(victim);
            victim = nullptr;
        }
    };
    GameObject& v = Make("victim");
    auto& h = v.AddComponent<Hooked>();
    h.tag = "v";
    GameObject& child = Make("child", &v.transform());
    Ref<GameObject> rv(&v), rc(&child);
    Ref<Hooked> rh(&h);
    Ref<Transform> rt(&child.transform());
    auto& d = Make("d").AddComponent<Destroyer>();
    engine.Frame(Dt);
    Take();

    d.victim = &v;
    engine.Frame(Dt);
    // Still ran its late hook in the frame it was destroyed in, then went.
    EXPECT_EQ(Take(), (Trace{"v.physics", "v.frame", "v.late", "v.disabled"}));
    EXPECT_FALSE(rv);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rh);
    EXPECT_FALSE(rt);
    EXPECT_EQ(scene().ObjectCount(), 1u);
}

TEST_F(SceneTest, DestroyingAComponentLeavesItsObject)
{
    GameObject& o = Make("o");
    auto& h = o.AddComponent<Hooked>();
    h.tag = "o";
    Ref<Hooked> rh(&h);
    engine.Frame(Dt);
    Take();
    scene().Destroy(&h);
    engine.Frame(Dt);
    EXPECT_EQ(Take(), (Trace{"o.physics", "o.frame", "o.late", "o.disabled"}));
    EXPECT_FALSE(rh);
    EXPECT_EQ(o.GetComponent<Hooked>(), nullptr);
    engine.Frame(Dt);
    EXPECT_TRUE(Take().empty());
}

TEST_F(SceneTest, ComponentsAddedDuringAHookWaitForTheirStart)
{
    struct Spawner : Component
    {
        bool done = false;
        void onFrame() override
        {
            if (done)
                return;
            done = true;
            auto& h = GetScene().CreateObject("spawned").AddComponent<Hooked>();
            h.tag = "s";
        }
    };
    Make("sp").AddComponent<Spawner>();
    engine.Frame(Dt);
    EXPECT_EQ(Take(), (Trace{"?.created", "?.enabled"}));
    engine.Frame(Dt);
    EXPECT_EQ(Take(), (Trace{"s.started", "s.physics", "s.frame", "s.late"}));
}

TEST_F(SceneTest, LookupsAcceptInterfacesAndSkipInactive)
{
    GameObject& root = Make("root");
    GameObject& mid = Make("mid", &root.transform());
    GameObject& leaf = Make("leaf", &mid.transform());
    leaf.AddComponent<Thing>();
    EXPECT_EQ(root.GetComponentInChildren<IThing>()->Value(), 7);
    EXPECT_EQ(leaf.GetComponentInParent<Thing>(), leaf.GetComponent<Thing>());
    EXPECT_EQ(scene().FindObjectOfType<IThing>(), leaf.GetComponent<IThing>());
    mid.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<IThing>(), nullptr);
    EXPECT_NE(root.GetComponentInChildren<IThing>(true), nullptr);
    EXPECT_EQ(scene().FindObjectOfType<IThing>(), nullptr);
    EXPECT_EQ(scene().FindObjectsOfType<IThing>(true).size(), 1u);
    EXPECT_EQ(root.transform().Find("mid/leaf"), &leaf.transform());
    EXPECT_EQ(root.transform().Find("mid/nope"), nullptr);
}

TEST_F(SceneTest, RefToInterfaceTurnsNullWithItsComponent)
{
    GameObject& o = Make("o");
    Thing& t = o.AddComponent<Thing>();
    Ref<IThing> r(static_cast<IThing*>(&t));
    Ref<Component> rc = RefCast<Component>(r);
    EXPECT_EQ(rc.Get(), &t);
    EXPECT_EQ(r->Value(), 7);
    scene().Destroy(&o);
    EXPECT_TRUE(r);
    engine.Frame(Dt);
    EXPECT_FALSE(r);
    EXPECT_FALSE(rc);
    EXPECT_TRUE(r.WasSet());
}

TEST_F(SceneTest, PersistentObjectsSurviveAnUnload)
{
    GameObject& keep = Make("keep");
    GameObject& keepChild = Make("keepChild", &keep.transform());
    GameObject& drop = Make("drop");
    scene().MarkPersistent(keepChild); // applies to its root
    Ref<GameObject> rk(&keepChild), rd(&drop);
    scene().UnloadNonPersistent();
    EXPECT_TRUE(rk);
    EXPECT_FALSE(rd);
    EXPECT_TRUE(keep.IsPersistent());
}

TEST(Transform, WorldAndLocalSpaces)
{
    Engine engine;
    Scene& s = engine.GetScene();
    Transform& parent = s.CreateObject("p").transform();
    Transform& child = s.CreateObject("c", &parent).transform();
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(Quat::Euler(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({0, 0, 1});
    // +Z of a parent turned 90° about Y points along +X; the scale doubles the offset.
    EXPECT_TRUE(NearlyEqual(child.Position(), {12, 0, 0}));
    EXPECT_TRUE(NearlyEqual(child.Forward(), {1, 0, 0}));
    EXPECT_TRUE(NearlyEqual(child.LossyScale(), {2, 2, 2}));

    child.SetPosition({10, 0, -4});
    EXPECT_TRUE(NearlyEqual(child.LocalPosition(), {2, 0, 0}));

    // Reparenting keeps the world pose by default.
    Transform& other = s.CreateObject("o").transform();
    Vec3 before = child.Position();
    child.SetParent(&other);
    EXPECT_TRUE(NearlyEqual(child.Position(), before));
    EXPECT_FALSE(parent.SetParent(&parent)) << "a transform cannot parent itself";

    Transform& looker = s.CreateObject("l").transform();
    looker.LookAt(Vec3{0, 0, -5});
    EXPECT_TRUE(NearlyEqual(looker.Forward(), {0, 0, -1}));
    EXPECT_TRUE(SameRotation(looker.Rotation(), Quat::Euler(0, 180, 0)));
}
