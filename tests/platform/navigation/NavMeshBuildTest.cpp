// The walkable mesh: which colliders make it, how obstacles are cut out, scene loads.
#include "NavigationFixture.hpp"

#include "platform/assets/AssetDatabase.hpp"

#include <cmath>
#include <functional>
#include <map>

using namespace platform;
using testing_support::NavigationTest;

namespace
{
// Adds nothing to the fixture; it exists so that the tests below are reported under their own
// suite name.
class NavMesh : public NavigationTest
{
};

// One obstacle shape for the carving test. The clearance is worked out from plain geometry rather
// than asked of the mesh, so an error in the build cannot hide itself.
struct CarveCase
{
    const char* what;
    std::function<void(GameObject&)> make;
    // Horizontal distance from a point to the obstacle's footprint (negative inside).
    std::function<float(const Transform&, Vec3)> clearance;
};

// Drops the height, so that distances taken between flattened points are horizontal.
Vec3 Flat(Vec3 v)
{
    return {v.x, 0, v.z};
}

// `hx`, `hz`: half extents in world units; the box turns about the vertical only.
float BoxClearance(const Transform& t, Vec3 p, float hx, float hz)
{
    // Undoes the turn so the box lies along the axes. Scale is not undone, which is why callers
    // pass half extents with the scale already applied.
    Vec3 l = t.Rotation().Inverse() * (p - t.Position());
    float dx = std::fabs(l.x) - hx, dz = std::fabs(l.z) - hz;
    // Inside, both values are negative and the larger one belongs to the nearest face: with half
    // extents 1 and 1.5, the point (0.8, 0) gives -0.2 and -1.5, so the result is -0.2.
    if (dx < 0 && dz < 0)
        return std::max(dx, dz);
    // An axis on which the point lies within the box counts as zero, so beside a face only the
    // other axis matters. Past a corner both count: 0.3 and 0.4 give 0.5.
    return std::sqrt(std::max(dx, 0.0f) * std::max(dx, 0.0f) + std::max(dz, 0.0f) * std::max(dz, 0.0f));
}

// Horizontal distance to a segment widened by `r`, which is the outline of a lying capsule;
// negative inside.
float SegmentClearance(Vec3 p, Vec3 a, Vec3 b, float r)
{
    Vec3 ab = Flat(b - a), ap = Flat(p - a);
    float l2 = ab.SqrLength();
    // The clamp keeps the nearest point between the ends, which makes the caps round. Ends that
    // coincide in plan count as the single point `a`, avoiding a division by zero.
    float t = l2 > 0 ? std::clamp(Dot(ap, ab) / l2, 0.0f, 1.0f) : 0;
    return Distance(Flat(p), Flat(a + ab * t)) - r;
}

TEST_F(NavMesh, ObstaclesAreCutOutGrownByTheAgentRadius)
{
    const CarveCase cases[] = {
        {"box",
         [](GameObject& o) {
             o.AddComponent<BoxCollider>().SetSize({2, 2, 3});
         },
         [](const Transform& t, Vec3 p) { return BoxClearance(t, p, 1, 1.5f); }},
        {"turned box",
         [](GameObject& o)
         {
             o.transform().SetEulerAngles({0, 40, 0});
             o.AddComponent<BoxCollider>().SetSize({1, 2, 5});
         },
         [](const Transform& t, Vec3 p) { return BoxClearance(t, p, 0.5f, 2.5f); }},
        {"scaled box",
         [](GameObject& o)
         {
             // The negative scale mirrors the box, and its size must still count as positive: 1 *
             // 2 and 2 * |-1| make it 2 by 2, hence half extents of 1 in the clearance.
             o.transform().SetLocalScale({2, 1, -1});
             o.AddComponent<BoxCollider>().SetSize({1, 2, 2});
         },
         [](const Transform& t, Vec3 p) { return BoxClearance(t, p, 1, 1); }},
        {"sphere", [](GameObject& o) { o.AddComponent<SphereCollider>().SetRadius(1.2f); },
         [](const Transform& t, Vec3 p) { return Distance(Flat(p), Flat(t.Position())) - 1.2f; }},
        {"lying capsule",
         [](GameObject& o)
         {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.SetRadius(0.5f);
             // The height includes the round ends, so the inner segment reaches 4 / 2 - 0.5 = 1.5
             // either side of the centre.
             c.SetHeight(4);
             c.SetDirection(CapsuleCollider::AxisX);
         },
         [](const Transform& t, Vec3 p) {
             return SegmentClearance(p, t.Position() - Vec3{1.5f, 0, 0}, t.Position() + Vec3{1.5f, 0, 0},
                                     0.5f);
         }},
    };
    for (const CarveCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Floor({0, 0, 0}, {20, 1, 20});
        GameObject& obstacle = Make("obstacle");
        // At this height the lying capsule spans 0.4 to 1.4 and does not reach down to height 0,
        // yet it must still be cut out.
        obstacle.transform().SetPosition({0, 0.9f, 0});
        c.make(obstacle);
        // Set here because the collider exists only once `make` has run, and before the rebuild
        // that has to see it.
        obstacle.GetComponent<Collider>()->isObstacle = true;
        ASSERT_TRUE(nav().Rebuild());

        // Every point near the obstacle snaps to mesh at least about a radius (0.4 m) away from
        // it; points inside it snap out of it.
        float worst = 1e9f;
        for (float x = -4; x <= 4; x += 0.25f)
            for (float z = -4; z <= 4; z += 0.25f)
            {
                Vec3 onMesh;
                // Points that find no mesh are skipped. If none found any, `worst` would stay at
                // 1e9 and fail the upper bound below.
                if (nav().SamplePosition({x, 0, z}, onMesh))
                    worst = std::min(worst, c.clearance(obstacle.transform(), onMesh));
            }
        // The two bounds bracket the 0.4 m radius: a smaller gap would let agents overlap the
        // obstacle, a larger one would waste floor.
        EXPECT_GT(worst, 0.33f);
        EXPECT_LT(worst, 0.65f) << "the cut should hug the obstacle";
        // Clears the scene for the next case; an obstacle left behind would cut that mesh too.
        for (auto& o : scene().Objects())
            scene().Destroy(o.get());
        Frames(1);
    }
}

TEST_F(NavMesh, OnlyTheFloorUnderAnObstacleWithinAnAgentsHeightIsCut)
{
    Floor({0, 0, 0}, {20, 1, 20});
    GameObject& canopy = Make("canopy");
    // The underside is at 2.5 - 0.1 = 2.4, while the table's below is at 1.2 - 0.1 = 1.1; the
    // agent's height has to fall between the two.
    canopy.transform().SetPosition({4, 2.5f, 0});
    auto& high = canopy.AddComponent<BoxCollider>();
    high.SetSize({3, 0.2f, 3});
    high.isObstacle = true;
    GameObject& table = Make("table");
    table.transform().SetPosition({-4, 1.2f, 0});
    auto& low = table.AddComponent<BoxCollider>();
    low.SetSize({3, 0.2f, 3});
    low.isObstacle = true;
    ASSERT_TRUE(nav().Rebuild());
    Vec3 onMesh;
    ASSERT_TRUE(nav().SamplePosition({4, 0, 0}, onMesh));
    EXPECT_NEAR(Distance(onMesh, {4, 0, 0}), 0, 0.1f) << "walkable under the canopy";
    ASSERT_TRUE(nav().SamplePosition({-4, 0, 0}, onMesh));
    // The table is 3 wide, so from its centre any floor outside its footprint is at least 1.5
    // away.
    EXPECT_GT(Distance(onMesh, {-4, 0, 0}), 1.5f) << "not under the table";
}

TEST_F(NavMesh, AHollowObstacleLeavesNoFloorInside)
{
    // A trampoline-like frame: big enough that its middle is farther than the search box
    // from any floor left outside it.
    Floor({0, 0, 0}, {30, 1, 30});
    // The middle is 3 from each side, and the agent radius pushes the mesh farther still.
    Wall({0, 0, 0}, {6, 1, 6});
    ASSERT_TRUE(nav().Rebuild());
    Vec3 onMesh;
    EXPECT_FALSE(nav().SamplePosition({0, 0, 0}, onMesh));
    // Shows that the floor around was built, so the failed sample above does not come from an
    // empty mesh.
    EXPECT_TRUE(nav().SamplePosition({5, 0, 0}, onMesh));
}

TEST_F(NavMesh, DisabledAndInactiveCollidersTakeNoPart)
{
    Floor({0, 0, 0}, {20, 1, 20});
    Wall({0, 0, 0}, {2, 2, 2}).SetEnabled(false);
    // The active floor ends at x = 10, so a sample at x = 40 could succeed only if this one were
    // built.
    Floor({40, 0, 0}, {10, 1, 10}).gameObject().SetActive(false);
    ASSERT_TRUE(nav().Rebuild());
    Vec3 onMesh;
    ASSERT_TRUE(nav().SamplePosition({0, 0, 0}, onMesh));
    EXPECT_NEAR(Distance(onMesh, {0, 0, 0}), 0, 0.1f);
    EXPECT_FALSE(nav().SamplePosition({40, 0, 0}, onMesh));
    EXPECT_EQ(nav().MeshInfo().obstacles, 0);
}

TEST_F(NavMesh, AgentsStandOnTheFloorsSurfaceAndStepUpOntoLowPlatforms)
{
    Floor({0, 0, 0}, {20, 1, 10});
    Floor({8, 0, 0}, {4, 1, 4}, 0.3f);  // a step up within the climb
    Floor({-8, 0, 0}, {4, 1, 4}, 1.0f); // a platform too high to climb
    ASSERT_TRUE(nav().Rebuild());
    NavMeshAgent& agent = Agent({0, 0, 0});
    agent.SetDestination({8, 0.3f, 0});
    ASSERT_TRUE(RunUntil([&] { return agent.HasArrived(); }, 10));
    EXPECT_NEAR(agent.transform().Position().y, 0.3f, 0.1f);
    agent.SetDestination({-8, 1, 0});
    // Arrival is also reported at the end of a partial path, so only the status and the height
    // below show that the platform was not reached.
    ASSERT_TRUE(RunUntil([&] { return agent.HasArrived(); }, 15));
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Partial);
    EXPECT_LT(agent.transform().Position().y, 0.1f);
}

TEST_F(NavMesh, ABuildLogsItsSizeAndTime)
{
    Floor({0, 0, 0}, {60, 1, 60});
    // Lays out five columns by four rows, 10 apart. The row uses integer division: i = 7 gives
    // column 2 and row 1, so x = 0, z = -5 and a last argument of 63.
    for (int i = 0; i < 20; ++i)
        Wall({float(i % 5) * 10 - 20, 0, float(i / 5) * 10 - 15}, {2, 1.5f, 2}, float(i) * 9);
    ASSERT_TRUE(nav().Rebuild());
    const NavMeshInfo& info = nav().MeshInfo();
    EXPECT_GT(info.polygons, 20);
    EXPECT_GT(info.vertices, info.polygons);
    EXPECT_EQ(info.obstacles, 20);
    EXPECT_GT(info.buildMs, 0);
    ASSERT_FALSE(log.Entries().empty());
    // Takes the newest entry, so nothing else may log between the rebuild and this line.
    const LogEntry& line = log.Entries().back();
    EXPECT_EQ(line.level, LogLevel::Info);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(line.text.rfind("Navigation mesh: " + std::to_string(info.polygons) + " polygons, ", 0), 0u)
        << line.text;
    EXPECT_NE(line.text.find(" ms"), std::string::npos);
}

// Loads scenes through a whole engine from files held in memory. Tests fill `files` after the
// constructor has run, so the reader has to see later changes to the map.
class NavMeshScenes : public ::testing::Test
{
protected:
    NavMeshScenes() { engine.Assets().SetFileReader(AssetDatabase::MemoryReader(files)); }
    LogCapture log;
    std::map<std::string, std::string> files;
    // Declared last, so it is destroyed first, while the log capture and the files its reader uses
    // still exist.
    Engine engine;
};

TEST_F(NavMeshScenes, ALoadedSceneBuildsItsMeshBeforeItsAgentsJoin)
{
    files["build.json"] = R"({"scenes": ["scenes/Park.json", "scenes/Empty.json"]})";
    files["scenes/Park.json"] = R"({"objects": [
        {"id": "ground", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [20, 1, 20], "isWalkable": true}]},
        {"id": "trampoline", "position": [0, 0.5, 0],
         "components": [{"type": "BoxCollider", "size": [2, 1, 6], "isObstacle": true}]},
        {"id": "visitor", "position": [-5, 0, 0],
         "components": [{"type": "NavMeshAgent", "speed": 2.5, "stoppingDistance": 0.3,
                         "angularSpeed": 360, "avoidanceQuality": "High"}]},
        {"id": "idle", "position": [5, 0, 5],
         "components": [{"type": "NavMeshAgent", "enabled": false}]}
    ]})";
    files["scenes/Empty.json"] = R"({"objects": [{"id": "nothing"}]})";
    // The emptiness check matters because calling `back()` on an empty list is undefined.
    ASSERT_TRUE(engine.LoadSceneNow(0)) << (log.Entries().empty() ? "" : log.Entries().back().text);
    EXPECT_TRUE(engine.Navigation().HasMesh());
    EXPECT_TRUE(log.Contains("Navigation mesh: "));

    auto* visitor = engine.GetScene().Find("visitor")->GetComponent<NavMeshAgent>();
    // No frame has run yet, so the agent can be on the mesh only if the load built it first.
    EXPECT_EQ(visitor->State(), NavAgentState::OnMesh);
    EXPECT_EQ(visitor->speed, 2.5f);
    EXPECT_EQ(visitor->stoppingDistance, 0.3f);
    EXPECT_EQ(visitor->angularSpeed, 360);
    EXPECT_EQ(visitor->avoidanceQuality, AvoidanceQuality::High);
    EXPECT_EQ(engine.GetScene().Find("idle")->GetComponent<NavMeshAgent>()->State(), NavAgentState::Disabled);
    // Only the visitor counts; the disabled agent must not join the crowd.
    EXPECT_EQ(engine.Navigation().CrowdAgentCount(), 1);

    // The straight line along z = 0 runs through the trampoline, which forces a detour around one
    // of its ends.
    visitor->SetDestination({5, 0, 0});
    int frames = 0;
    // The cap is 1000 * 0.02 = 20 seconds, against 4 seconds for the straight 10 m at speed 2.5.
    while (!visitor->HasArrived() && frames < 1000)
    {
        engine.Frame(0.02f);
        Vec3 p = visitor->transform().Position();
        // The trampoline's half extents are 1 and 3; the extra 0.2 demands a gap while staying
        // below the agent radius, which leaves some tolerance.
        EXPECT_FALSE(std::fabs(p.x) < 1.2f && std::fabs(p.z) < 3.2f) << "inside the trampoline";
        ++frames;
    }
    EXPECT_TRUE(visitor->HasArrived());

    // This scene has no colliders, so the previous mesh and its crowd must go rather than linger.
    ASSERT_TRUE(engine.LoadSceneNow(1));
    EXPECT_FALSE(engine.Navigation().HasMesh());
    EXPECT_EQ(engine.Navigation().CrowdAgentCount(), 0);
}

TEST_F(NavMeshScenes, BadAgentSettingsAreRefused)
{
    files["build.json"] = R"({"scenes": ["scenes/Bad.json"]})";
    files["scenes/Bad.json"] = R"({"objects": [
        {"id": "v", "components": [{"type": "NavMeshAgent", "avoidanceQuality": "Best"}]}]})";
    // An unknown quality name must fail the whole load instead of falling back to a default, and
    // the log must name the field.
    EXPECT_FALSE(engine.LoadSceneNow(0));
    EXPECT_TRUE(log.Contains("avoidanceQuality"));
}
} // namespace
