/*
 * Checks the life of objects and components in a scene: the order of their hooks, activation
 * through the hierarchy, deferred destruction, lookups by type, transforms and the memory pool
 * behind them. Most tests build a few objects, step frames and compare the trace that the hook
 * components write. Created and enabled hooks run as soon as a component is live, started ones in
 * the next frame, and destruction waits for the sweep at the end of a frame. Abandoning a batch,
 * unloading and clearing free objects at once instead. Weak references taken beforehand show what
 * was really freed.
 */
#include "EngineFixture.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>

using namespace platform;
using testing_support::Trace;

namespace
{
// Hooks write through this pointer because components do not know the fixture. The fixture's
// constructor points it at its own trace.
std::vector<std::string>* gTrace = nullptr;

struct Hooked : Component
{
    // AddComponent on an active object runs the first hooks before the caller can set a tag, so
    // those show up as "?.created" and "?.enabled".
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

// Not derived from Component, so finding it takes a cross-cast from the component that implements
// it.
struct IThing
{
    virtual ~IThing() = default;
    virtual int Value() const = 0;
};
struct Thing : Component, IThing
{
    int Value() const override { return 7; }
};

// The interface at another offset than in Thing, so a cached answer must not be shared by kinds.
struct Padded : Component
{
    // Pushes the IThing part of OtherThing further from the start of the object than it is in
    // Thing. A pointer offset remembered for one class would give a wrong pointer for the other.
    double pad[3] = {};
};
struct OtherThing final : Padded, IThing
{
    int Value() const override { return 9; }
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
    // Hooked overrides seven hooks but the mask names three: only those that run over and over are
    // tracked in it, not the one-time or enabling ones.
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
    // Two passes over the whole batch: an enabled hook may rely on every object of the batch
    // having been created.
    scene().EndBatch(true);
    EXPECT_EQ(Take(), (Trace{"a.created", "b.created", "a.enabled", "b.enabled"}));

    engine.Frame(Dt);
    // Started also runs as a pass of its own, before the first physics step of the frame.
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
    // False throws the batch away: the objects are freed in this call, without waiting for a
    // frame, and the object made before the batch stays.
    scene().EndBatch(false);
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(ra);
    EXPECT_EQ(scene().ObjectCount(), 1u);
}

TEST_F(SceneTest, InactiveObjectDefersCreationUntilActivated)
{
    GameObject& o = Make("o");
    // Must come before AddComponent; on an active object the first hooks would already have run
    // there.
    o.SetActive(false);
    auto& h = o.AddComponent<Hooked>();
    h.tag = "o";
    Frames(2);
    EXPECT_TRUE(Take().empty());
    o.SetActive(true);
    // Both hooks run inside SetActive; only the start waits for a frame.
    EXPECT_EQ(Take(), (Trace{"o.created", "o.enabled"}));
    engine.Frame(Dt);
    EXPECT_EQ(Take(), (Trace{"o.started", "o.physics", "o.frame", "o.late"}));
    o.SetActive(false);
    engine.Frame(Dt);
    // The disabled hook ran inside SetActive, and the frame after it added nothing.
    EXPECT_EQ(Take(), (Trace{"o.disabled"}));
}

TEST_F(SceneTest, DisabledComponentStartsOnlyOnceEnabled)
{
    GameObject& o = Make("o");
    auto& h = o.AddComponent<Hooked>();
    h.tag = "o";
    // AddComponent has already run created and enabled, so this adds a disabled. The Take below
    // throws all three away.
    h.SetEnabled(false);
    Take();
    Frames(2);
    EXPECT_TRUE(Take().empty());
    h.SetEnabled(true);
    engine.Frame(Dt);
    // The start was still owed from before, and created does not run a second time.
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
    // The child's own flag is untouched by its parent, which is how it comes back by itself when
    // the parent does.
    EXPECT_TRUE(c.ActiveSelf());
    EXPECT_EQ(Take(), (Trace{"c.disabled"}));
    p.SetActive(true);
    EXPECT_EQ(Take(), (Trace{"c.enabled"}));
}

TEST_F(SceneTest, TheActiveObjectCountFollowsActivationParentingAndDestruction)
{
    // Counts the slow way, object by object, as a reference for the count that the scene reports.
    auto walked = [&]
    {
        size_t n = 0;
        for (const auto& o : scene().Objects())
            n += o->ActiveInHierarchy();
        return n;
    };
    auto expect = [&](size_t n, const char* step)
    {
        EXPECT_EQ(scene().ActiveObjectCount(), n) << step;
        EXPECT_EQ(scene().ActiveObjectCount(), walked()) << step;
    };
    GameObject& p = Make("p");
    GameObject& c = Make("c", &p.transform());
    GameObject& d = Make("d");
    expect(3, "made");
    p.SetActive(false);
    // c goes with its parent, which leaves d.
    expect(1, "parent off");
    c.SetActive(false);
    p.SetActive(true);
    expect(2, "parent on, child off");
    Make("under", &c.transform());
    // The new object's own flag is on, but it is born under c, which is off, so the count stays at
    // p and d.
    expect(2, "made under an inactive parent");
    c.transform().SetParent(nullptr, true);
    d.transform().SetParent(&c.transform(), true);
    // c is a root now but still off, and it takes d out of the count with it; only p is left.
    expect(1, "moved under an inactive parent");
    c.SetActive(true);
    // Switching c on brings back "under" and d as well: p, c, under and d make 4.
    expect(4, "all on");
    scene().Destroy(&c);
    expect(4, "destroyed, not yet swept");
    engine.Frame(Dt);
    expect(1, "swept with its children");
    scene().BeginBatch();
    Make("batched");
    Make("inner", &Make("outer").transform());
    // Objects in an open batch count as active although their hooks have not run: p plus the three
    // new ones.
    expect(4, "in a batch");
    scene().EndBatch(false);
    expect(1, "batch abandoned");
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
            // Cleared so that later frames do not pass on a pointer to a freed object.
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
    // Made after the victim, so the victim's frame hook has already run when the destruction is
    // asked for; its late hook has not.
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
    // The component runs the whole frame before the sweep disables it, just as a destroyed object
    // does.
    EXPECT_EQ(Take(), (Trace{"o.physics", "o.frame", "o.late", "o.disabled"}));
    EXPECT_FALSE(rh);
    EXPECT_EQ(o.GetComponent<Hooked>(), nullptr);
    engine.Frame(Dt);
    EXPECT_TRUE(Take().empty());
}

namespace
{
// Runs `react` once from its onDisabled, to ask for more while the sweep is under way.
struct Reacting : Component
{
    std::string tag;
    std::function<void(Reacting&)> react;
    void onDisabled() override
    {
        gTrace->push_back(tag + ".disabled");
        // The callback is moved out before it is called. It therefore runs at most once, and the
        // closure lives in a local while it destroys things, its own component included.
        if (auto f = std::exchange(react, nullptr))
            f(*this);
    }
};

// Objects a (components a1, a2) and b (component b1), all started.
struct Cast
{
    // References only: the objects belong to the scene, and those that were swept must not be used
    // through here afterwards.
    Scene& scene;
    GameObject& a;
    GameObject& b;
    Reacting& a1;
    Reacting& a2;
    Reacting& b1;
};
} // namespace

// Mended: the sweep read pointers from its queues after a disable hook had freed them, and what the
// hooks did to the hierarchy left survivors linked to freed objects or an object marked for good.
TEST_F(SceneTest, TheSweepSurvivesEveryOrderOfDestruction)
{
    struct Case
    {
        const char* name;
        // Called between frames. The callbacks it installs keep referring to the Cast after it
        // returns, so the Cast must live until the sweep has run.
        std::function<void(Cast&)> request;
        // Order matters here, and a name listed once must also appear only once, however often its
        // destruction was asked for.
        Trace disabled;
        std::string survivors; // of "a a1 a2 b b1", in that order
    };
    const Case cases[] = {
        {"a component destroying itself from its own onDisabled",
         [](Cast& c)
         {
             c.scene.Destroy(&c.a1);
             // Asks again for something whose removal is in progress. The second request must
             // neither run the hook again nor stay queued.
             c.a1.react = [&](Reacting& self) { c.scene.Destroy(&self); };
         },
         {"a1.disabled"},
         "a a2 b b1"},
        {"a component destroying itself again while its object goes",
         [](Cast& c)
         {
             c.scene.Destroy(&c.a);
             c.a1.react = [&](Reacting& self) { c.scene.Destroy(&self); };
         },
         {"a1.disabled", "a2.disabled"},
         "b b1"},
        {"a component destroying a sibling queued in the same sweep",
         [](Cast& c)
         {
             c.scene.Destroy(&c.a1);
             c.scene.Destroy(&c.a2);
             // a2 is already waiting in the same sweep, so this request must not make it go twice.
             c.a1.react = [&](Reacting&) { c.scene.Destroy(&c.a2); };
         },
         {"a1.disabled", "a2.disabled"},
         "a b b1"},
        {"a component destroying a sibling not yet queued",
         [](Cast& c)
         {
             c.scene.Destroy(&c.a1);
             // A request made during the sweep is served by that same sweep: a2 is gone after one
             // frame.
             c.a1.react = [&](Reacting&) { c.scene.Destroy(&c.a2); };
         },
         {"a1.disabled", "a2.disabled"},
         "a b b1"},
        {"another object's component destroyed while both objects go",
         [](Cast& c)
         {
             c.scene.Destroy(&c.a);
             c.scene.Destroy(&c.b);
             // b1 is on its way out with its object. It is still disabled once, and in b's turn
             // after a's components.
             c.a1.react = [&](Reacting&) { c.scene.Destroy(&c.b1); };
         },
         {"a1.disabled", "a2.disabled", "b1.disabled"},
         ""},
        {"another object's component destroyed from a component's onDisabled",
         [](Cast& c)
         {
             c.scene.Destroy(&c.a1);
             // Only the component is asked for, so b itself survives.
             c.a1.react = [&](Reacting&) { c.scene.Destroy(&c.b1); };
         },
         {"a1.disabled", "b1.disabled"},
         "a a2 b"},
        {"the object destroyed while its component is queued",
         [](Cast& c)
         {
             c.scene.Destroy(&c.a1);
             // a1 is now due both by itself and with its object, but it is disabled only once.
             c.scene.Destroy(&c.a);
         },
         {"a1.disabled", "a2.disabled"},
         "b b1"},
        {"the object destroyed from its component's onDisabled",
         [](Cast& c)
         {
             c.scene.Destroy(&c.a1);
             // a1 is halfway through its own removal when its object joins in; a2 then follows,
             // and a1 is not disabled a second time.
             c.a1.react = [&](Reacting&) { c.scene.Destroy(&c.a); };
         },
         {"a1.disabled", "a2.disabled"},
         "b b1"},
        {"a child moved out of its object after the object was destroyed",
         [](Cast& c)
         {
             c.b.transform().SetParent(&c.a.transform());
             c.scene.Destroy(&c.a);
             // Too late for b: what belongs to a is settled when a is destroyed, and moving out
             // afterwards does not save it.
             c.b.transform().SetParent(nullptr);
         },
         {"a1.disabled", "a2.disabled", "b1.disabled"},
         ""},
        {"a child moved out of its object by a disable hook",
         [](Cast& c)
         {
             c.b.transform().SetParent(&c.a.transform());
             c.scene.Destroy(&c.a);
             // The same move made while the sweep is running; b still goes, and its hook still
             // runs.
             c.a1.react = [&](Reacting&) { c.b.transform().SetParent(nullptr); };
         },
         {"a1.disabled", "a2.disabled", "b1.disabled"},
         ""},
        {"an object moved under a going one by a disable hook",
         [](Cast& c)
         {
             c.scene.Destroy(&c.a);
             // The other direction: b was not asked for, but ending up under an object that is
             // going takes it along.
             c.a1.react = [&](Reacting&) { c.b.transform().SetParent(&c.a.transform()); };
         },
         {"a1.disabled", "a2.disabled", "b1.disabled"},
         ""},
        {"a child and a component added to a going object by a disable hook",
         [](Cast& c)
         {
             c.scene.Destroy(&c.a);
             // Hung on a2, the last of a's components, so the additions arrive after the existing
             // ones have been disabled. They must not outlive a: the new component goes first,
             // then the new child.
             c.a2.react = [&](Reacting&)
             {
                 c.scene.CreateObject("late", &c.a.transform()).AddComponent<Reacting>().tag = "late";
                 c.a.AddComponent<Reacting>().tag = "a3";
             };
         },
         {"a1.disabled", "a2.disabled", "a3.disabled", "late.disabled"},
         "b b1"},
        {"everything destroyed twice",
         [](Cast& c)
         {
             for (int i = 0; i < 2; ++i)
             {
                 // b1 is asked for last but disabled first. Single components go before whole
                 // objects, and a1 is left to the turn of its object a.
                 c.scene.Destroy(&c.a1);
                 c.scene.Destroy(&c.a);
                 c.scene.Destroy(&c.b1);
             }
         },
         {"b1.disabled", "a1.disabled", "a2.disabled"},
         "b"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        GameObject& a = Make("a");
        GameObject& b = Make("b");
        // Braces evaluate their elements from left to right, so a1 is really added before a2. The
        // expected traces depend on that order.
        Cast cast{scene(),
                  a,
                  b,
                  a.AddComponent<Reacting>(),
                  a.AddComponent<Reacting>(),
                  b.AddComponent<Reacting>()};
        cast.a1.tag = "a1";
        cast.a2.tag = "a2";
        cast.b1.tag = "b1";
        // Objects and components share the Trackable base, so one table of weak references covers
        // both. The references are taken before the request and turn null for whatever the sweep
        // frees.
        const std::pair<const char*, Ref<Trackable>> all[] = {
            {"a", &a}, {"a1", &cast.a1}, {"a2", &cast.a2}, {"b", &b}, {"b1", &cast.b1}};
        // Starts the components, and the Take drops anything traced before the request.
        engine.Frame(Dt);
        Take();

        k.request(cast);
        engine.Frame(Dt);
        EXPECT_EQ(Take(), k.disabled);
        std::string survivors;
        for (const auto& [name, ref] : all)
            if (ref)
                survivors += (survivors.empty() ? "" : " ") + std::string(name);
        EXPECT_EQ(survivors, k.survivors);
        engine.Frame(Dt);
        EXPECT_TRUE(Take().empty()) << "nothing is swept twice";

        // The next case starts from an empty scene.
        for (const auto& [name, ref] : all)
            if (auto* o = dynamic_cast<GameObject*>(ref.Get()))
                scene().Destroy(o);
        // Only objects had to be asked for, since components go with them. References that had
        // turned null gave null from the cast and were skipped.
        engine.Frame(Dt);
        Take();
        // Stops the whole test when something is left, because a leftover object would spoil the
        // cases that follow.
        ASSERT_EQ(scene().ObjectCount(), 0u);
    }
}

// Mended: the destroy queues held raw pointers that an abandoned batch had freed, and an unload
// dropped them, losing what a persistent object had asked for.
TEST_F(SceneTest, PendingDestructionOutlivesAbandonedBatchesAndUnloads)
{
    // A scene file that fails to build is abandoned with its objects already asked to go.
    scene().BeginBatch();
    GameObject& built = Make("built");
    Ref<GameObject> rbuilt(&built);
    scene().Destroy(&built.AddComponent<Reacting>());
    scene().Destroy(&built);
    // Frees both at once, although each still has a request pending. The frame below must find
    // nothing of them in the queues.
    scene().EndBatch(false);
    EXPECT_FALSE(rbuilt);
    engine.Frame(Dt);
    EXPECT_TRUE(Take().empty());

    GameObject& kept = Make("kept");
    scene().MarkPersistent(kept);
    auto& k1 = kept.AddComponent<Reacting>();
    k1.tag = "k1";
    auto& k2 = kept.AddComponent<Reacting>();
    k2.tag = "k2";
    GameObject& level = Make("level");
    auto& l1 = level.AddComponent<Reacting>();
    l1.tag = "l1";
    // Runs during the unload and asks for a component of the object that stays.
    l1.react = [&](Reacting& self)
    {
        scene().Destroy(&self);
        scene().Destroy(&k2);
    };
    Ref<Reacting> rk1(&k1), rk2(&k2);
    engine.Frame(Dt);
    Take();

    scene().Destroy(&k1); // earlier in the frame of the load
    // Due at the end of the frame, but the unload gets there first and must not leave this request
    // behind.
    scene().Destroy(&level);
    scene().UnloadNonPersistent();
    EXPECT_EQ(Take(), (Trace{"l1.disabled"}));
    EXPECT_TRUE(rk1 && rk2) << "destruction waits for the end of the frame";
    engine.Frame(Dt);
    // Both requests survived the unload: the one made before it and the one made by the hook
    // during it, in that order.
    EXPECT_EQ(Take(), (Trace{"k1.disabled", "k2.disabled"}));
    EXPECT_FALSE(rk1);
    EXPECT_FALSE(rk2);
    EXPECT_EQ(scene().ObjectCount(), 1u);

    // At shutdown nothing outlives the scene, whatever the disable hooks ask for.
    auto& last = kept.AddComponent<Reacting>();
    last.tag = "last";
    // Asks for its own object while the scene is being cleared, a request that must not be left
    // over for the next frame.
    last.react = [&](Reacting& self)
    {
        scene().Destroy(&self);
        scene().Destroy(&kept);
    };
    // Takes persistent objects too, unlike the unload. The component was never started, but it was
    // enabled by AddComponent, so its disable hook runs.
    scene().Clear();
    EXPECT_EQ(Take(), (Trace{"last.disabled"}));
    engine.Frame(Dt);
    ASSERT_EQ(scene().ObjectCount(), 0u);
}

TEST_F(SceneTest, ComponentsAddedDuringAHookWaitForTheirStart)
{
    struct Spawner : Component
    {
        // Without this flag each frame would spawn another object.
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
    // The new component misses the rest of this frame: neither its start nor its late hook runs,
    // although the late hooks were still to come.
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
    // The search upwards begins at the object itself, so the leaf finds its own component.
    EXPECT_EQ(leaf.GetComponentInParent<Thing>(), leaf.GetComponent<Thing>());
    EXPECT_EQ(scene().FindObjectOfType<IThing>(), leaf.GetComponent<IThing>());
    // The leaf's own flag stays on, but lookups go by the whole hierarchy. Passing true includes
    // what is inactive.
    mid.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<IThing>(), nullptr);
    EXPECT_NE(root.GetComponentInChildren<IThing>(true), nullptr);
    EXPECT_EQ(scene().FindObjectOfType<IThing>(), nullptr);
    EXPECT_EQ(scene().FindObjectsOfType<IThing>(true).size(), 1u);
    // The path is relative to the root, and finding by name works even though "mid" is inactive
    // here.
    EXPECT_EQ(root.transform().Find("mid/leaf"), &leaf.transform());
    EXPECT_EQ(root.transform().Find("mid/nope"), nullptr);
}

TEST_F(SceneTest, LookupsByTypeKeepSceneOrderAsComponentsComeAndGo)
{
    GameObject& a = Make("a");
    GameObject& b = Make("b");
    GameObject& c = Make("c");
    // Encodes what was found and where: the value times ten plus the object's letter counted from
    // 'a'. OtherThing on a gives 90 and Thing on c gives 72.
    auto values = [&]
    {
        std::vector<int> out;
        scene().ForEachOfType<IThing>(
            [&](IThing& t, Component& owner)
            { out.push_back(t.Value() * 10 + owner.gameObject().Name()[0] - 'a'); });
        EXPECT_EQ(scene().FindObjectsOfType<IThing>().size(), out.size());
        return out;
    };
    EXPECT_TRUE(values().empty()); // the index exists from here on and is kept up to date
    c.AddComponent<Thing>();
    a.AddComponent<OtherThing>(); // on an older object: sorts in before c's
    b.AddComponent<Quiet>();
    Thing& bThing = b.AddComponent<Thing>();
    a.AddComponent<Thing>();
    // Order follows the objects first and then the components on each, not the time of adding: c's
    // came first but is listed last.
    EXPECT_EQ(values(), (std::vector<int>{90, 70, 71, 72}));
    EXPECT_EQ(scene().FindObjectOfType<IThing>()->Value(), 9);
    // The cast moves the pointer to the interface part, so this also checks that the lookup used
    // Thing's own offset.
    EXPECT_EQ(b.GetComponent<IThing>(), static_cast<IThing*>(&bThing));
    // A lookup by base class finds the derived component, and both types lead to the same address.
    EXPECT_EQ(a.GetComponent<Padded>(), a.GetComponent<OtherThing>());
    EXPECT_EQ(c.GetComponent<Padded>(), nullptr);

    b.SetActive(false);
    EXPECT_EQ(values(), (std::vector<int>{90, 70, 72}));
    // The inactive one left the plain results but not the index, so asking for inactive ones too
    // still gives all four.
    EXPECT_EQ(scene().FindObjectsOfType<IThing>(true).size(), 4u);
    b.SetActive(true);

    scene().Destroy(&bThing);
    scene().Destroy(&a);
    EXPECT_EQ(values().size(), 4u); // still there until the sweep
    engine.Frame(Dt);
    // a's two and b's one are gone together; b itself remains with its Quiet.
    EXPECT_EQ(values(), (std::vector<int>{72}));
    // An index built now agrees with the one kept all along.
    EXPECT_EQ(scene().FindObjectsOfType<Thing>().size(), 1u);
    EXPECT_EQ(scene().FindObjectOfType<OtherThing>(true), nullptr);
}

TEST_F(SceneTest, RefToInterfaceTurnsNullWithItsComponent)
{
    GameObject& o = Make("o");
    Thing& t = o.AddComponent<Thing>();
    // The reference is made from the interface, which has no link to Component in its type, yet it
    // has to follow the component's life.
    Ref<IThing> r(static_cast<IThing*>(&t));
    Ref<Component> rc = RefCast<Component>(r);
    EXPECT_EQ(rc.Get(), &t);
    EXPECT_EQ(r->Value(), 7);
    scene().Destroy(&o);
    EXPECT_TRUE(r);
    engine.Frame(Dt);
    EXPECT_FALSE(r);
    EXPECT_FALSE(rc);
    // Tells a reference whose target was freed from one that was never given a target.
    EXPECT_TRUE(r.WasSet());
}

TEST_F(SceneTest, PersistentObjectsSurviveAnUnload)
{
    GameObject& keep = Make("keep");
    GameObject& keepChild = Make("keepChild", &keep.transform());
    GameObject& drop = Make("drop");
    // Marking a child is enough to keep the whole tree, since the flag goes to the root above it.
    scene().MarkPersistent(keepChild); // applies to its root
    Ref<GameObject> rk(&keepChild), rd(&drop);
    scene().UnloadNonPersistent();
    // No frame is stepped: an unload frees the rest immediately.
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
    // The world offset from the parent is (0, 0, -4). The parent's +X points along world -Z and
    // its scale is 2, so 4 shrinks to 2 along local X.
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

// A position read before the matrix is refreshed is the matrix's own translation, to the bit:
// game code compares positions by bits, and reads them both ways.
TEST(Transform, APositionReadAloneHasTheBitsOfTheWorldMatrix)
{
    Engine engine;
    Scene& s = engine.GetScene();
    Transform& root = s.CreateObject("r").transform();
    Transform& mid = s.CreateObject("m", &root).transform();
    Transform& leaf = s.CreateObject("l", &mid).transform();
    // A fixed seed makes the two hundred poses the same in each run, so a failing index can be
    // repeated.
    uint32_t state = 12345;
    auto next = [&]
    {
        state = state * 1664525u + 1013904223u;
        // Dropping 8 bits leaves 24, which a float holds exactly. Divided by 2 to the 24th they
        // give 0 up to 1, then -20 up to 20.
        return static_cast<float>(state >> 8) / 16777216.0f * 40.0f - 20.0f;
    };
    auto same = [&](std::initializer_list<Transform*> order)
    {
        for (Transform* read : order)
        {
            // Must come before the matrix is read. Afterwards the position could be taken from the
            // refreshed matrix and the comparison would prove nothing.
            const Vec3 alone = read->Position();
            const Vec3 whole = read->LocalToWorld().GetTranslation();
            // Compares bytes because == treats -0 and +0 as equal.
            EXPECT_EQ(std::memcmp(&alone, &whole, sizeof alone), 0);
        }
    };
    // Every term of x is -0: summed from zero, as the product sums, x is +0.
    root.SetLocalPosition(Vec3(-0.0f, 5, 5));
    mid.SetLocalPosition(Vec3(-0.0f, -1, -1));
    same({&mid, &leaf, &root});
    for (int i = 0; i < 200; ++i)
    {
        SCOPED_TRACE(i);
        Transform* moved[] = {&root, &mid, &leaf};
        // A different level changes each time, so each node is read with a stale parent, a stale
        // grandparent or only its own pose changed.
        Transform& t = *moved[i % 3];
        // Every seventh pose has a negative zero again, and the small y beside large x and z makes
        // differences in rounding order visible.
        t.SetLocalPosition(i % 7 == 0 ? Vec3(-0.0f, 0, next()) : Vec3(next(), next() * 1e-3f, next()));
        t.SetLocalRotation(Quat::Euler(next() * 9, next() * 9, next() * 9));
        t.SetLocalScale(Vec3(next() * 0.1f, 1, next() * 0.1f));
        // The leaf is read first, while the nodes above it may still be stale.
        same({&leaf, &mid, &root});
    }
}

TEST(Transform, CachedPartsFollowEveryChangeAboveAndBelow)
{
    // Each of the matrix, the inverse, the rotation and the scale is read once before the change
    // so that a cache left behind by it would show.
    Engine engine;
    Scene& s = engine.GetScene();
    Transform& root = s.CreateObject("r").transform();
    Transform& mid = s.CreateObject("m", &root).transform();
    Transform& leaf = s.CreateObject("l", &mid).transform();
    leaf.SetLocalPosition({0, 0, 1});
    // Called before each change to fill the caches, so that a later read which skips its refresh
    // returns the old value.
    auto readAll = [&]
    {
        (void)leaf.Position();
        (void)leaf.Rotation();
        (void)leaf.LossyScale();
        (void)mid.WorldToLocal();
        (void)leaf.WorldToLocal();
    };
    struct Step
    {
        const char* what;
        std::function<void()> change;
        Vec3 position, forward, scale;
    };
    // The steps build on each other, so their order cannot change. With the root at x = 5, the
    // leaf sits at 5 + 1 = 6 after the turn, 5 + 2 = 7 after the growth and 5 + 4 = 9 after its
    // own move. Changing parent keeps the world pose at x = 4, which is -0.5 in the root's space;
    // turning the root to -90 degrees then puts the leaf at z = -1.
    const Step steps[] = {
        {"root moves",
         [&] {
             root.SetPosition({5, 0, 0});
         },
         {5, 0, 1},
         {0, 0, 1},
         {1, 1, 1}},
        {"mid turns", [&] { mid.SetLocalRotation(Quat::Euler(0, 90, 0)); }, {6, 0, 0}, {1, 0, 0}, {1, 1, 1}},
        {"root grows",
         [&] {
             root.SetLocalScale({2, 2, 2});
         },
         {7, 0, 0},
         {1, 0, 0},
         {2, 2, 2}},
        {"leaf moves itself",
         [&] {
             leaf.SetLocalPosition({0, 0, 2});
         },
         {9, 0, 0},
         {1, 0, 0},
         {2, 2, 2}},
        {"mid is set in the world",
         [&] {
             mid.SetPosition({0, 0, 0});
         },
         {4, 0, 0},
         {1, 0, 0},
         {2, 2, 2}},
        {"leaf changes parent", [&] { leaf.SetParent(&root); }, {4, 0, 0}, {1, 0, 0}, {2, 2, 2}},
        {"root turns back",
         [&] { root.SetRotation(Quat::Euler(0, -90, 0)); },
         {5, 0, -1},
         {0, 0, 1},
         {2, 2, 2}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        readAll();
        step.change();
        EXPECT_TRUE(NearlyEqual(leaf.Position(), step.position));
        EXPECT_TRUE(NearlyEqual(leaf.Forward(), step.forward));
        EXPECT_TRUE(NearlyEqual(leaf.LossyScale(), step.scale));
        // A point taken through its own node's inverse must land on the origin; an inverse kept
        // from before the change would miss it.
        EXPECT_TRUE(NearlyEqual(mid.InverseTransformPoint(mid.Position()), Vec3{}));
        // A round trip through matrix and inverse, which fails when only one of the two was
        // refreshed.
        EXPECT_TRUE(NearlyEqual(leaf.InverseTransformPoint(leaf.TransformPoint({1, 2, 3})), {1, 2, 3}));
    }
}

// The pool hands out whole, aligned lines, reuses a freed block only for its own size and passes
// what it does not keep to the global allocator (all of it in the sanitizer build).
TEST(ObjectPool, BlocksAreWholeAlignedLinesReusedBySize)
{
    namespace pool = platform::object_pool;
    const auto aligned = [](const void* p, std::size_t to = 64)
    { return reinterpret_cast<std::uintptr_t>(p) % to == 0; };
    // 100 bytes take two lines of 64, so the block is really 128 bytes long.
    void* a = pool::Allocate(100);
    void* b = pool::Allocate(100);
    std::memset(a, 0xab, 100);
    std::memset(b, 0xcd, 100);
    pool::Free(a, 100);
    void* other = pool::Allocate(200); // another size: not the freed block
    // 120 bytes also round up to two lines, so this gets the block freed above; the 200 bytes need
    // four lines and must not.
    void* again = pool::Allocate(120); // the same size in lines
    if (pool::Enabled())
    {
        EXPECT_TRUE(aligned(a) && aligned(b) && aligned(other));
        // Only a minimum distance, since the pool need not place the two blocks next to each
        // other.
        EXPECT_GE(std::abs(static_cast<char*>(b) - static_cast<char*>(a)), 128); // two lines each
        EXPECT_NE(other, a);
        EXPECT_EQ(again, a);
    }
    EXPECT_EQ(static_cast<unsigned char*>(b)[99], 0xcd); // a neighbour's block is untouched
    // One request that is large and one whose alignment is more than a line; both must come back
    // aligned as asked.
    for (auto [size, align] : {std::pair<std::size_t, std::size_t>{5000, 16}, {64, 128}})
    {
        void* big = pool::Allocate(size, align);
        ASSERT_NE(big, nullptr);
        EXPECT_TRUE(aligned(big, align));
        std::memset(big, 0, size);
        // The block carries no record that the test relies on: size and alignment are passed again
        // and must match the allocation.
        pool::Free(big, size, align);
    }
    pool::Free(b, 100);
    pool::Free(other, 200);
    // When the pool is on, this is the block first handed out as a, so a itself must not be freed
    // once more.
    pool::Free(again, 120);

    // Objects and components (of any alignment) come from it.
    Engine engine;
    GameObject& o = engine.GetScene().CreateObject("Pooled");
    Quiet& q = o.AddComponent<Quiet>();
    EXPECT_TRUE(aligned(&o)); // aligned to a line by its transform, pool or not
    if (pool::Enabled())
    {
        // Checked only with the pool on: Quiet asks for no line alignment itself, so the plain
        // allocator need not give it.
        EXPECT_TRUE(aligned(&q));
    }
}
