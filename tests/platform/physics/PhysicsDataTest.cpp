// Colliders and bodies as a level designer writes them.
#include "platform/assets/AssetDatabase.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/scene/Scene.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace platform;

namespace
{
// The files outlive the engine: each test keeps its map until its end.
void UseFiles(Engine& engine, const std::map<std::string, std::string>& files)
{
    // Assets are read through this reader, so the call must come before LoadSceneNow; the map keys
    // are the paths that build.json and the loader ask for.
    engine.Assets().SetFileReader(AssetDatabase::MemoryReader(files));
}
} // namespace

// The floor box is 1 m tall and centred at y = -0.5, so its top is at y = 0. The ball starts with
// its centre at 3 and has to fall 2.5 m before its 0.5 radius touches.
TEST(PhysicsData, ABodyFallsOntoAFloorLoadedFromAScene)
{
    LogCapture log;
    Engine engine;
    const std::map<std::string, std::string> files{{"build.json", R"({"scenes": ["scenes/Drop.json"]})"},
                                                   {"scenes/Drop.json", R"({"objects": [
        {"id": "floor", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [20, 1, 20], "isObstacle": false}]},
        {"id": "ball", "position": [0, 3, 0],
         "components": [{"type": "SphereCollider", "radius": 0.5, "layer": 3},
                        {"type": "Rigidbody", "useGravity": true}]},
        {"id": "zone", "components": [{"type": "CapsuleCollider", "isTrigger": true, "direction": 2}]}
    ]})"}};
    UseFiles(engine, files);
    // Index 0 is the first entry in the build.json scene list. The empty check matters because
    // back() on an empty list is undefined.
    ASSERT_TRUE(engine.LoadSceneNow(0)) << (log.Entries().empty() ? "" : log.Entries().back().text);
    // 150 frames of 0.02 s give 3 s, enough to land and settle.
    for (int i = 0; i < 150; ++i)
        engine.Frame(0.02f);
    GameObject* ball = engine.GetScene().Find("ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_NEAR(ball->transform().Position().y, 0.5f, 0.05f);
    EXPECT_EQ(ball->GetComponent<SphereCollider>()->layer, 3);
    EXPECT_TRUE(engine.GetScene().Find("zone")->GetComponent<CapsuleCollider>()->IsTrigger());
}

TEST(PhysicsData, ALayerOutOfRangeIsRefused)
{
    LogCapture log;
    Engine engine;
    const std::map<std::string, std::string> files{
        {"build.json", R"({"scenes": ["scenes/Bad.json"]})"},
        {"scenes/Bad.json",
         R"({"objects": [{"id": "a", "components": [{"type": "BoxCollider", "layer": 40}]}]})"}};
    UseFiles(engine, files);
    // Layers are bit positions in the 32-bit masks that raycasts take, so 40 has no bit. One bad
    // field fails the whole load.
    EXPECT_FALSE(engine.LoadSceneNow(0));
    EXPECT_TRUE(log.Contains("layer"));
}
