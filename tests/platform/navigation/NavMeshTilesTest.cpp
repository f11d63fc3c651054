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
                            R"("maxAgents": 0)", R"("maxAgentRadius": 0)"})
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
