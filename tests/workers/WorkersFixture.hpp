// A small yard built from a scene file in memory over the real assets: walkable ground, the real
// pump, one real trampoline (without its purchase zone), a spawn spot and the workers' spawner
// with the real worker template.
#pragma once

#include "app/App.hpp"
#include "park/PumpController.hpp"
#include "park/TrampolineController.hpp"
#include "park/TrampolineInflate.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/scene/Transform.hpp"
#include "workers/Worker.hpp"
#include "workers/WorkersController.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace workers_test
{
using namespace platform;

inline const char* YardScene = R"({"objects": [
  {"id": "ground", "position": [0, -0.5, 0], "scale": [30, 1, 30],
   "components": [{"type": "BoxCollider", "isWalkable": true}, {"type": "Floor"}]},
  {"template": "templates/Pump.json", "id": "pump", "name": "Pump", "position": [-4, 0, 0]},
  {"id": "trampoline", "name": "Trampoline", "position": [4, 0, 4], "children": [
    {"id": "Bed", "scale": [3.2, 2, 3.2], "components": [
      {"type": "SkinnedMeshRenderer", "mesh": "trampolineBed", "blendShapeWeights": [100]},
      {"type": "BoxCollider", "isTrigger": true, "center": [0, 0.6, 0], "size": [0.9, 0.8, 0.9]},
      {"type": "TrampolineInflate", "capacity": CAPACITY, "durationPump": 0.08,
       "durationInflateTrampoline": 0.1, "indexBlendShape": 0, "tickPrecentPumpAir": 0.1},
      {"type": "TrampolineController", "positionForAI": "#AIPosition", "positionDropCoin": "#Drop",
       "multiplierBounce": 1.2, "countJump": 3, "startPosition": "#Start",
       "pointsJump": [{"transform": "#Point1"}, {"transform": "#Point2"}], "exitTrampoline": ["#Exit"]}]},
    {"id": "AIPosition", "position": [0, 0, -1.1]},
    {"id": "Drop", "position": [0, 0, -2.5]},
    {"id": "Start", "position": [-2.3, 0, 0]},
    {"id": "Point1", "position": [0, 0.3, 0]},
    {"id": "Point2", "position": [0.8, 0.3, 0]},
    {"id": "Exit", "position": [2.3, 0, 0]}]},
  {"id": "spawn", "position": [0, 0, -4]},
  {"id": "workers", "components": [{"type": "WorkersController", "spawnPosition": "#spawn",
    "workerTemplate": "templates/Worker.json", "maxCountWorker": 2, "pump": "#pump",
    "trampolines": ["#Bed"]}]}EXTRA
]})";

// `files` and `log` are declared before `engine`, so they outlive it. A test calls LoadYard first,
// because the component helpers need a loaded scene.
class WorkersTest : public ::testing::Test
{
protected:
    // Fifty frames make one second of engine time.
    static constexpr float Dt = 0.02f;

    LogCapture log;
    std::map<std::string, std::string> files;
    // The options are filled in by a lambda called on the spot, because the engine takes them at
    // construction.
    Engine engine{[]
                  {
                      EngineOptions o;
                      o.assetsDir = TP_SOURCE_ASSETS;
                      return o;
                  }()};

    WorkersTest()
    {
        // The files are written after the reader is installed, here and in LoadYard, so the reader
        // has to see later changes to the map. What the map lacks, such as the templates, comes
        // from the real assets.
        engine.Assets().SetFileReader(
            AssetDatabase::MemoryReader(files, AssetDatabase::DiskReader(TP_SOURCE_ASSETS)));
        RegisterGameTypes(engine);
        files["build.json"] = R"({"scenes": ["scenes/Yard.json"]})";
    }
    // Runs before any member is destroyed, so the engine shuts down while the files and the log
    // capture still exist.
    ~WorkersTest() override { engine.Shutdown(); }

    // The yard with a trampoline of `capacity` units, bought and open for air; `extra` adds
    // objects (a comma first).
    void LoadYard(float capacity = 20, const std::string& extra = "")
    {
        std::string scene = YardScene;
        // The 8 and the 5 below are the lengths of the placeholders. A capacity of 20 becomes
        // 20.000000, which JSON accepts as a number.
        scene.replace(scene.find("CAPACITY"), 8, std::to_string(capacity));
        scene.replace(scene.find("EXTRA"), 5, extra);
        files["scenes/Yard.json"] = scene;
        // A failed ASSERT leaves only this function, and it needs a void return type.
        ASSERT_TRUE(engine.LoadSceneNow("Yard")) << (log.Entries().empty() ? "" : log.Entries().back().text);
        Frames(1);
        Trampoline().BuyTrampoline();
        // The purchase is not taken to open the trampoline at once: frames run until it reports
        // active, for at most 2 seconds.
        ASSERT_TRUE(RunUntil([&] { return Trampoline().IsActive(); }, 2));
    }

    Scene& scene() { return engine.GetScene(); }
    double Now() const { return engine.Time().time; }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            engine.Frame(Dt);
    }
    // Checks the condition before the first frame and again after each one, so it may return true
    // without running any. It stops on the very frame that met the condition, which lets a test
    // look at the state just before the next tick. The limit is in engine time: 2 seconds are
    // about 100 frames.
    bool RunUntil(const std::function<bool()>& done, double seconds)
    {
        const double end = Now() + seconds;
        while (!done())
        {
            if (Now() >= end)
                return false;
            engine.Frame(Dt);
        }
        return true;
    }

    // The result is dereferenced unchecked, here and in the next two helpers, so the scene must
    // hold such a component.
    WorkersController& Spawner() { return *scene().FindObjectOfType<WorkersController>(); }
    PumpController& Pump() { return *scene().FindObjectOfType<PumpController>(); }
    TrampolineController& Trampoline() { return *scene().FindObjectOfType<TrampolineController>(); }
    TrampolineInflate& TrampolineAir() { return *Trampoline().trampolineInflate; }
    // Counts the workers in the scene rather than in the spawner's list, so a clone missing from
    // that list would show.
    int WorkerObjects() { return static_cast<int>(scene().FindObjectsOfType<Worker>().size()); }
};
} // namespace workers_test
