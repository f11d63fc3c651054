// Meshes kept from earlier builds: loaded in place of a build only for the very same input.
#include "NavigationFixture.hpp"

#include "platform/navigation/NavMeshBuilder.hpp"

#include <recastnavigation/DetourNavMesh.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace platform;
using testing_support::NavigationTest;
namespace fs = std::filesystem;

namespace
{
// Every tile's Detour data, in tile order.
std::vector<std::string> TileBytes(const dtNavMesh* mesh)
{
    std::vector<std::string> tiles;
    const dtNavMesh& m = *mesh;
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* t = m.getTile(i); t && t->header)
            tiles.emplace_back(reinterpret_cast<const char*>(t->data), size_t(t->dataSize));
    return tiles;
}

class NavKept : public NavigationTest
{
protected:
    // The process id keeps test processes running side by side out of each other's folder. Tests
    // within one process share the name, so TearDown has to remove the folder between them.
    const fs::path folder = fs::temp_directory_path() / ("tp-navmesh-" + std::to_string(::getpid()));

    void TearDown() override
    {
        // The folder setting belongs to the navmesh namespace, not to this fixture, so it is reset
        // here or a later test would inherit a path that no longer exists.
        navmesh::KeepMeshesIn({});
        fs::remove_all(folder);
    }
    // A park of turned walls; `tileSize` cuts it into tiles.
    NavMeshSettings Park(float tileSize)
    {
        Floor({0, 0, 0}, {50, 1, 40});
        for (int i = 0; i < 6; ++i)
            Wall({float(i) * 7 - 18, 0, float(i % 3) * 9 - 9}, {3, 1, 1.5f}, float(i) * 23);
        NavMeshSettings s = nav().Settings();
        s.tileSize = tileSize;
        return s;
    }
    struct Built
    {
        bool kept = false;
        int polygons = 0;
        std::vector<std::string> tiles;
    };
    // Collects and builds straight from the scene, so `s` counts and the navigation system's own
    // settings do not. The caller owns the returned mesh, so its tiles are copied out before it is
    // freed. A failed build is reported but does not stop the test, hence the null check.
    Built Build(const NavMeshSettings& s)
    {
        navmesh::BuildOutput out = navmesh::Build(navmesh::Collect(scene(), s), s);
        EXPECT_TRUE(out.mesh) << out.error;
        Built b{out.kept, out.polygons, out.mesh ? TileBytes(out.mesh) : std::vector<std::string>{}};
        dtFreeNavMesh(out.mesh);
        return b;
    }
    std::vector<fs::path> Files() const
    {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder))
            files.push_back(e.path());
        return files;
    }
};
} // namespace

TEST_F(NavKept, AKeptMeshLoadsTheSameTilesAsTheBuildThatKeptItInOnePieceOrInTiles)
{
    for (float tileSize : {64.0f, 16.0f})
    {
        SCOPED_TRACE(tileSize);
        // Both the folder and the scene start empty for each tile size. Otherwise the second round
        // would find the first one's file and add a second park to the first.
        fs::remove_all(folder);
        scene().UnloadNonPersistent();
        const NavMeshSettings s = Park(tileSize);
        const Built fresh = Build(s);
        navmesh::KeepMeshesIn(folder.string(), true);
        const Built writing = Build(s);
        ASSERT_EQ(Files().size(), 1u);
        navmesh::KeepMeshesIn(folder.string());
        const Built loaded = Build(s);
        navmesh::KeepMeshesIn({});
        EXPECT_FALSE(fresh.kept || writing.kept);
        EXPECT_TRUE(loaded.kept);
        EXPECT_EQ(loaded.polygons, fresh.polygons);
        // The floor is 50 × 40 m: one tile of 64 m covers it, while tiles of 16 m need 4 along x
        // and 3 along z, 12 in all.
        EXPECT_EQ(loaded.tiles.size(), tileSize > 50 ? 1u : 12u);
        EXPECT_TRUE(loaded.tiles == fresh.tiles) << "the tiles differ";
    }
}

TEST_F(NavKept, AnyChangeToTheInputOrTheBuildSettingsBuildsAfresh)
{
    const NavMeshSettings s = Park(64);
    navmesh::KeepMeshesIn(folder.string(), true);
    Build(s);
    navmesh::KeepMeshesIn(folder.string());
    // Shows that the unchanged input does load, without which the refusals below would prove
    // nothing.
    ASSERT_TRUE(Build(s).kept);

    NavMeshSettings finer = s;
    finer.cellSize = 0.15f;
    EXPECT_FALSE(Build(finer).kept);
    NavMeshSettings crowd = s; // the crowd's sizes and the thread count leave the mesh alone
    crowd.maxAgents = 64;
    crowd.buildThreads = 1;
    EXPECT_TRUE(Build(crowd).kept);

    BoxCollider& wall = Wall({20, 0, 15}, {2, 1, 2});
    EXPECT_FALSE(Build(s).kept);
    // The wall already stands at y = 0.5, half its height, so only z changes, from 15 to 15.001.
    wall.gameObject().transform().SetPosition({20, 0.5f, 15.001f});
    EXPECT_FALSE(Build(s).kept) << "a millimetre moves the cut";
}

TEST_F(NavKept, AFileCutShortOrOfAnotherInputIsBuiltOver)
{
    const int errors = Log::Count(LogLevel::Error);
    const NavMeshSettings s = Park(16);
    const Built fresh = Build(s);
    navmesh::KeepMeshesIn(folder.string(), true);
    Build(s);
    const fs::path file = Files().at(0);
    const auto size = fs::file_size(file);
    navmesh::KeepMeshesIn(folder.string());
    // The cuts go from long to short because resize_file would pad a file with zeros when asked
    // for a larger size.
    for (uintmax_t cut : {size - 1, size / 2, uintmax_t(8)})
    {
        fs::resize_file(file, cut);
        const Built b = Build(s);
        EXPECT_FALSE(b.kept) << cut;
        EXPECT_TRUE(b.tiles == fresh.tiles);
    }
    {
        // The block closes the stream, which flushes the text to disk before the build looks at
        // the file.
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f << "not a mesh";
    }
    EXPECT_FALSE(Build(s).kept);
    EXPECT_EQ(Log::Count(LogLevel::Error), errors);
}
