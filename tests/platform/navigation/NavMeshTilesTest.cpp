// Floors larger than one tile: the tiled mesh, its threads, and the settings a scene carries.
#include "NavigationFixture.hpp"

#include "platform/assets/AssetDatabase.hpp"

#include <algorithm>
#include <cmath>
#include <map>

using namespace platform;
using testing_support::NavigationTest;

namespace
{
class NavTiles : public NavigationTest
{
protected:
    void Use(float tileSize, int threads)
    {
        NavMeshSettings s = nav().Settings();
        s.tileSize = tileSize;
        s.buildThreads = threads;
        nav().SetSettings(s);
    }
    // A 100 × 70 m floor with turned walls scattered over it, seams running through several.
    void Park()
    {
        Floor({0, 0, 0}, {100, 1, 70});
        for (int i = 0; i < 30; ++i)
        {
            walls.push_back({float(i % 6) * 15 - 37, 0, float(i / 6) * 13 - 26});
            Wall(walls.back(), {3, 1, 1.5f}, float(i) * 17);
        }
    }
    std::vector<Vec3> walls;
    float MeshArea()
    {
        std::vector<Vec3> t;
        nav().MeshTriangles(t);
        float area = 0;
        for (size_t i = 0; i + 2 < t.size(); i += 3)
            area += 0.5f * Cross(t[i + 1] - t[i], t[i + 2] - t[i]).Length();
        return area;
    }
};

TEST_F(NavTiles, TheMeshIsTheSameForAnyThreadCount)
{
    Park();
    std::vector<Vec3> first, triangles, firstPath, path;
    int polygons = 0;
    for (int threads : {1, 0, 2, 5, 16})
    {
        SCOPED_TRACE(threads);
        Use(16, threads);
        ASSERT_TRUE(nav().Rebuild());
        EXPECT_EQ(nav().MeshInfo().tiles, 7 * 5);
        nav().MeshTriangles(triangles);
        ASSERT_TRUE(nav().FindPath({-48, 0, -33}, {48, 0, 33}, path));
        if (first.empty())
        {
            first = triangles;
            firstPath = path;
            polygons = nav().MeshInfo().polygons;
            continue;
        }
        EXPECT_EQ(nav().MeshInfo().polygons, polygons);
        EXPECT_TRUE(triangles == first) << "the mesh differs";
        EXPECT_TRUE(path == firstPath) << "the path differs";
    }
}

TEST_F(NavTiles, AFloorWithinOneTileBuildsAsOnePiece)
{
    // 300 × 300 cells, the default tile's 320 and exactly one 60 m tile: one piece.
    Floor({0, 0, 0}, {60, 1, 60});
    Wall({5, 0, 5}, {3, 1, 2}, 30);
    ASSERT_TRUE(nav().Rebuild());
    EXPECT_EQ(nav().MeshInfo().tiles, 1);
    std::vector<Vec3> byDefault, oneTile;
    nav().MeshTriangles(byDefault);
    Use(60, 4);
    ASSERT_TRUE(nav().Rebuild());
    EXPECT_EQ(nav().MeshInfo().tiles, 1);
    nav().MeshTriangles(oneTile);
    EXPECT_TRUE(byDefault == oneTile);
    Use(50, 4);
    ASSERT_TRUE(nav().Rebuild());
    EXPECT_EQ(nav().MeshInfo().tiles, 4);
}

TEST_F(NavTiles, TilesJoinWithoutSeams)
{
    Park();
    Use(1000, 1);
    ASSERT_TRUE(nav().Rebuild());
    const float whole = MeshArea();
    Use(9, 3);
    ASSERT_TRUE(nav().Rebuild());
    EXPECT_EQ(nav().MeshInfo().tiles, 12 * 8);
    EXPECT_NEAR(MeshArea(), whole, whole * 0.005f) << "floor lost or doubled at the seams";

    // Every point along a seam, away from the walls and the floor's edge, is on the mesh.
    for (float x = -41; x < 50; x += 9)
        for (float z = -34; z <= 34; z += 0.5f)
        {
            Vec3 p{x, 0, z}, onMesh;
            if (std::any_of(walls.begin(), walls.end(), [&](Vec3 w) { return Distance(w, p) < 3; }))
                continue;
            ASSERT_TRUE(nav().SamplePosition(p, onMesh)) << p.x << ", " << p.z;
            EXPECT_LT(Distance(Flat(onMesh), p), 0.05f) << p.x << ", " << p.z;
        }

    // From corner to corner across many tiles, round the walls, and walked there.
    std::vector<Vec3> path;
    ASSERT_TRUE(nav().FindPath({-48, 0, -33}, {48, 0, 33}, path));
    EXPECT_LT(Distance(Flat(path.back()), Vec3{48, 0, 33}), 0.1f);
    NavMeshAgent& agent = Agent({-48, 0, -33});
    agent.SetDestination({48, 0, 33});
    EXPECT_TRUE(RunUntil([&] { return agent.HasArrived(); }, 60));
}

// The cheaper choices for a large flat park still give a whole mesh, at the floors' heights,
// joined across the seams.
TEST_F(NavTiles, EveryPartitionWithOrWithoutDetailMakesAWholeMesh)
{
    Park();
    Floor({-45, 0, 30}, {6, 1, 6}, 0.3f); // a step within the climb, across a seam
    struct Case
    {
        NavMeshPartition partition;
        bool detail;
    } const cases[] = {{NavMeshPartition::Watershed, true},
                       {NavMeshPartition::Watershed, false},
                       {NavMeshPartition::Monotone, true},
                       {NavMeshPartition::Monotone, false}};
    Use(1000, 1);
    ASSERT_TRUE(nav().Rebuild());
    const float whole = MeshArea();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.partition) << (c.detail ? " with detail" : " without"));
        NavMeshSettings s = nav().Settings();
        s.tileSize = 9;
        s.buildThreads = 3;
        s.partition = c.partition;
        s.detailMesh = c.detail;
        nav().SetSettings(s);
        ASSERT_TRUE(nav().Rebuild());
        EXPECT_NEAR(MeshArea(), whole, whole * 0.005f);
        // A step inside a polygon is what the detail mesh is for; without it only the floor
        // around is at its height.
        std::vector<Vec3> points{{-41, 0, 10}, {5, 0, -34}, {27, 0, 20}};
        if (c.detail)
            points.insert(points.end(), {{-45, 0.3f, 30}, {-44, 0.3f, 31}});
        for (Vec3 p : points)
        {
            Vec3 onMesh;
            ASSERT_TRUE(nav().SamplePosition(p, onMesh)) << p.x << ", " << p.z;
            EXPECT_LT(Distance(onMesh, p), 0.06f) << p.x << ", " << p.z;
        }
        std::vector<Vec3> path;
        ASSERT_TRUE(nav().FindPath({-48, 0, -33}, {-45, 0.3f, 30}, path));
        EXPECT_LT(Distance(Flat(path.back()), Vec3{-45, 0, 30}), 0.1f);
    }
}

// A floor all at one height builds without a detail mesh: the corners carry its height (on the
// cell heights' grid, as every floor).
TEST_F(NavTiles, AFlatFloorIsAtItsOwnHeight)
{
    for (float top : {0.0f, 0.3f, 1.5f, -2.2f})
        for (float tileSize : {1000.0f, 9.0f})
        {
            SCOPED_TRACE(testing::Message() << top << " m, tiles of " << tileSize);
            for (auto& o : scene().Objects())
                scene().Destroy(o.get());
            Frames(1);
            Use(tileSize, 2);
            Floor({0, 0, 0}, {30, 1, 20}, top);
            ASSERT_TRUE(nav().Rebuild());
            for (Vec3 p : {Vec3{0, top, 0}, Vec3{13, top, -8}, Vec3{-4.5f, top, 9}})
            {
                Vec3 onMesh;
                ASSERT_TRUE(nav().SamplePosition(p + Vec3{0, 0.5f, 0}, onMesh));
                EXPECT_NEAR(onMesh.y, top, 0.02f) << p.x << ", " << p.z;
            }
        }
}

// The undersides of the lowest floors are left out of the voxels; the mesh must not tell.
TEST_F(NavTiles, WhatLiesBelowEveryFloorLeavesTheMeshAsItWas)
{
    for (float tileSize : {1000.0f, 9.0f})
    {
        SCOPED_TRACE(tileSize);
        Use(tileSize, 2);
        std::vector<std::vector<Vec3>> meshes;
        for (float thickness : {0.3f, 1.0f, 12.0f})
        {
            for (auto& o : scene().Objects())
                scene().Destroy(o.get());
            Frames(1);
            BoxCollider& ground = Floor({0, 0, 0}, {30, 1, 20});
            ground.SetSize({30, thickness, 20});
            ground.transform().SetPosition({0, -thickness / 2, 0});
            Floor({6, 0, 2}, {6, 1, 5}, 0.3f); // a step within the climb
            Wall({-5, 0, 0}, {3, 1, 2}, 20);
            ASSERT_TRUE(nav().Rebuild());
            meshes.emplace_back();
            nav().MeshTriangles(meshes.back());
        }
        // The grid's base follows the lowest vertex, which moves the heights by float rounding.
        for (size_t m = 1; m < meshes.size(); ++m)
        {
            ASSERT_EQ(meshes[m].size(), meshes[0].size()) << "the floor's thickness shows";
            for (size_t i = 0; i < meshes[0].size(); ++i)
                ASSERT_LT(Distance(meshes[m][i], meshes[0][i]), 1e-3f) << i;
        }
    }
}

// A floor over a lower one roofs it: its underside stays in, and too low a roof leaves no floor.
TEST_F(NavTiles, AFloorAboveAnotherIsItsCeiling)
{
    for (float tileSize : {1000.0f, 9.0f})
    {
        SCOPED_TRACE(tileSize);
        for (auto& o : scene().Objects())
            scene().Destroy(o.get());
        Frames(1);
        Use(tileSize, 2);
        Floor({0, 0, 0}, {30, 1, 20}, -2.5f); // the basement, 1.5 m under the deck's underside
        Floor({-6, 0, 0}, {10, 1, 10});
        ASSERT_TRUE(nav().Rebuild());
        Vec3 onMesh;
        ASSERT_TRUE(nav().SamplePosition({8, -2.5f, 0}, onMesh));
        EXPECT_NEAR(Distance(onMesh, {8, -2.5f, 0}), 0, 0.1f) << "the open basement";
        ASSERT_TRUE(nav().SamplePosition({-6, 0, 0}, onMesh));
        EXPECT_NEAR(onMesh.y, 0, 0.1f) << "the deck";
        const Vec3 under{-6, -2.5f, 0};
        EXPECT_FALSE(nav().SamplePosition(under, onMesh) && Distance(onMesh, under) < 1) << "under the deck";
    }
}

TEST_F(NavTiles, TileSettingsThatCannotBuildSayWhy)
{
    struct Case
    {
        float tileSize;
        const char* says;
    } const cases[] = {
        {0, "the tile size must be positive"},
        {-5, "the tile size must be positive"},
        {NAN, "the tile size must be positive"},
        {0.4f, "raise the tile size"}, // 250 × 175 tiles of two cells
    };
    Floor({0, 0, 0}, {100, 1, 70});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tileSize);
        Use(c.tileSize, 2);
        Log::Clear();
        EXPECT_FALSE(nav().Rebuild());
        EXPECT_FALSE(nav().HasMesh());
        EXPECT_TRUE(log.Contains(c.says));
    }
}

class NavTilesScenes : public ::testing::Test
{
protected:
    NavTilesScenes() { engine.Assets().SetFileReader(AssetDatabase::MemoryReader(files)); }
    void MakeScene(const std::string& surfaces)
    {
        files["build.json"] = R"({"scenes": ["scenes/Park.json"]})";
        files["scenes/Park.json"] = R"({"objects": [
            {"id": "ground", "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [100, 1, 20], "isWalkable": true})" +
                                    surfaces + "]}]}";
    }
    LogCapture log;
    std::map<std::string, std::string> files;
    Engine engine;
};

TEST_F(NavTilesScenes, ASceneCarriesItsOwnBuildSettings)
{
    MakeScene(R"(, {"type": "NavMeshSurface", "tileSize": 20, "buildThreads": 2, "maxAgents": 24})");
    ASSERT_TRUE(engine.LoadSceneNow(0)) << (log.Entries().empty() ? "" : log.Entries().back().text);
    EXPECT_EQ(engine.Navigation().MeshInfo().tiles, 5);
    EXPECT_TRUE(log.Contains(" 5 tiles, built in "));
    EXPECT_EQ(engine.Navigation().CrowdCapacity(), 24);
    // The system's own settings are left as they were, for the next scene.
    EXPECT_EQ(engine.Navigation().Settings().tileSize, NavMeshSettings{}.tileSize);
}

TEST_F(NavTilesScenes, TheSceneChoosesItsPartitionAndDetail)
{
    // A step for the detail mesh to follow and posts for the regions to go round.
    MakeScene(R"(, {"type": "NavMeshSurface", "tileSize": 20, "partition": "Monotone", "detailMesh": false}]},
            {"id": "step", "position": [10, -0.2, 3], "components": [
                {"type": "BoxCollider", "size": [6, 1, 6], "isWalkable": true}]},
            {"id": "post", "position": [-20, 1, 0], "components": [
                {"type": "CapsuleCollider", "radius": 0.5, "isObstacle": true})");
    ASSERT_TRUE(engine.LoadSceneNow(0)) << (log.Entries().empty() ? "" : log.Entries().back().text);
    std::vector<Vec3> fromScene, same, byDefault;
    engine.Navigation().MeshTriangles(fromScene);
    GameObject* ground = engine.GetScene().Find("ground");
    ASSERT_NE(ground, nullptr);
    ground->GetComponent<NavMeshSurface>()->SetEnabled(false);
    NavMeshSettings s = engine.Navigation().Settings();
    s.tileSize = 20;
    engine.Navigation().SetSettings(s);
    ASSERT_TRUE(engine.Navigation().Rebuild());
    engine.Navigation().MeshTriangles(byDefault);
    s.partition = NavMeshPartition::Monotone;
    s.detailMesh = false;
    engine.Navigation().SetSettings(s);
    ASSERT_TRUE(engine.Navigation().Rebuild());
    engine.Navigation().MeshTriangles(same);
    EXPECT_TRUE(same == fromScene);
    EXPECT_FALSE(byDefault == fromScene);
}

TEST_F(NavTilesScenes, OfTwoSurfacesTheFirstCountsAndAnErrorSaysSo)
{
    MakeScene(R"(, {"type": "NavMeshSurface", "tileSize": 25}, {"type": "NavMeshSurface", "tileSize": 10})");
    ASSERT_TRUE(engine.LoadSceneNow(0));
    EXPECT_EQ(engine.Navigation().MeshInfo().tiles, 4);
    EXPECT_TRUE(log.Contains("second NavMeshSurface"));
}

TEST_F(NavTilesScenes, OutOfRangeSettingsAreRefusedAtLoad)
{
    for (const char* bad : {R"("tileSize": 0)", R"("buildThreads": -1)", R"("cellSize": 0)",
                            R"("maxAgents": 0)", R"("partition": "Layers")", R"("detailMesh": 1)",
                            R"("maxAgentRadius": 0)", R"("neighbourRange": 0)", R"("parkAfter": -1)"})
    {
        SCOPED_TRACE(bad);
        MakeScene(std::string(R"(, {"type": "NavMeshSurface", )") + bad + "}");
        Log::Clear();
        EXPECT_FALSE(engine.LoadSceneNow(0));
        const std::string field = std::string(bad).substr(1, std::string(bad).find('"', 1) - 1);
        EXPECT_TRUE(log.Contains(field));
    }
}
} // namespace
