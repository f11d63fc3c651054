// The navigation meshes kept in the assets (trampoline-park --bake-navmesh) against the meshes the
// scenes build now.
#include "app/App.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/navigation/NavMeshBuilder.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace platform;
namespace fs = std::filesystem;

namespace
{
std::string Contents(const fs::path& file)
{
    // Binary mode keeps the comparison byte for byte. A file that cannot be opened reads as an
    // empty string, so the caller checks that it exists first.
    std::ifstream f(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
} // namespace

TEST(KeptNavMeshes, EveryLevelsKeptMeshIsTheOneItBuildsNowAndNoKeptMeshDiffersFromItsBuild)
{
    LogCapture log;
    const fs::path kept = fs::path(TP_SOURCE_ASSETS) / "navmesh";
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path scratch = fs::temp_directory_path() / ("tp-kept-navmesh-" + std::to_string(::getpid()));
    EngineOptions o;
    o.assetsDir = TP_SOURCE_ASSETS;
    Engine engine(o);
    RegisterGameTypes(engine);
    int levels = 0;
    for (int i = 0; i < engine.Assets().SceneCount(); ++i)
    {
        // Emptied before each load, so the files found afterwards belong to this scene alone.
        fs::remove_all(scratch);
        navmesh::KeepMeshesIn(scratch.string(), true);
        ASSERT_TRUE(engine.LoadSceneNow(i));
        navmesh::KeepMeshesIn({});
        const std::string scene = engine.ActiveSceneName();
        // Searching back from position 0 can match only at the start: "Level2" gives 0, a name
        // with "Level" further in gives npos.
        const bool level = scene.rfind("Level", 0) == 0;
        levels += level;
        // With the error code, a directory that was not created gives an empty loop instead of an
        // exception.
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(scratch, ec))
        {
            const fs::path same = kept / e.path().filename();
            // A level must not build on every load; another scene may, until it is baked again.
            if (level)
            {
                EXPECT_TRUE(fs::exists(same)) << scene << " has changed: run trampoline-park --bake-navmesh";
            }
            if (fs::exists(same))
            {
                // Compared inside EXPECT_TRUE so that a failure does not print both binary files.
                EXPECT_TRUE(Contents(same) == Contents(e.path())) << scene << ": the kept mesh differs";
            }
        }
    }
    fs::remove_all(scratch);
    // A level renamed away from the prefix would escape the stricter check above; the count
    // catches that.
    EXPECT_EQ(levels, 3);
}
