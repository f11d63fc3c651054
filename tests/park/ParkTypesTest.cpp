// Pumps and trampolines as a level file gives them, and the level files refused at load.
#include "park/ParkTypes.hpp"
#include "park/PumpController.hpp"
#include "park/PumpZone.hpp"
#include "park/TrampolineController.hpp"
#include "park/TrampolineInflate.hpp"
#include "park/TrampolineTrigger.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace
{
// Loads a small park from JSON text held in memory and checks what its components received, then
// damages one entry at a time and checks that the load is refused with a telling message. The
// fixture registers the park types and serves the scene file from a string member, so a test
// changes the level by passing other text to Load. Load folds success and failure into one string,
// with "" for success. The refusal cases edit this text by exact match, so its spacing and line
// breaks matter as much as its values.
const std::string kPark = R"({"objects": [
    {"id": "spot", "position": [1, 0, 2]},
    {"id": "exit", "position": [0, 0, 9]},
    {"id": "tramp", "scale": [3, 3, 3], "components": [
        {"type": "TrampolineInflate", "capacity": 10, "durationPump": 0.2, "durationInflateTrampoline": 0.4,
         "indexBlendShape": 0, "tickPrecentPumpAir": 0.2, "currentCapacity": 0, "IsActive": false},
        {"type": "TrampolineController", "positionDropCoin": "#spot", "startPosition": "#spot",
         "multiplierBounce": 1.3, "countJump": 5, "pointsJump": [{"transform": "#spot"}],
         "exitTrampoline": ["#exit"]}]},
    {"id": "bed", "components": [{"type": "TrampolineTrigger", "trampoline": "#tramp"}]},
    {"id": "pump", "components": [
        {"type": "PumpController", "durationPump": 0.5, "tickPrecentPumpAir": 0.25, "pumpPosition": "#spot",
         "spheres": ["#exit"]}]},
    {"id": "zone", "components": [{"type": "PumpZone", "pumpController": "#pump"},
                                  {"type": "Corners", "corners": "#spot"}]}
]})";

class ParkTypesTest : public ::testing::Test
{
protected:
    ParkTypesTest()
    {
        RegisterParkTypes(engine.Assets().Types());
        // The reader looks at `scene` at the moment it is called, so one engine can load many
        // variants of the level in turn. The path in build.json and the one tested here must stay
        // the same.
        engine.Assets().SetFileReader(
            [this](const std::string& path, std::string& text, std::string& error)
            {
                if (path == "build.json")
                    text = R"({"scenes": ["scenes/Park.json"]})";
                else if (path == "scenes/Park.json")
                    text = scene;
                else
                {
                    error = "no such file";
                    return false;
                }
                return true;
            });
    }

    // The load error, or "" when the scene loads.
    std::string Load(std::string text)
    {
        // Stored before the load, which reads it back through the file reader; index 0 is the
        // first entry of the scene list in build.json.
        scene = std::move(text);
        if (engine.LoadSceneNow(0))
            return "";
        // The newest entry is taken because earlier loads in the same test may have logged their
        // own. The placeholder keeps a failure without any message from looking like a successful
        // load.
        return log.Entries().empty() ? "(no message)" : log.Entries().back().text;
    }

    template <class T>
    T* Get(const char* id)
    {
        GameObject* o = engine.GetScene().Find(id);
        return o ? o->GetComponent<T>() : nullptr;
    }

    // Declared before the engine, so it is constructed first and destroyed last and covers the
    // engine's whole life.
    LogCapture log;
    Engine engine;
    std::string scene;
};

// Changes the first match only: `"tickPrecentPumpAir": 0.2` is also the beginning of the pump's
// 0.25, but the trampoline's entry stands earlier and is the one edited. If nothing matches, the
// test fails and the text comes back unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(ParkTypesTest, ALevelFileSetsEveryDesignTimeField)
{
    ASSERT_EQ(Load(kPark), "");
    auto* trampoline = Get<TrampolineController>("tramp");
    ASSERT_NE(trampoline, nullptr);
    EXPECT_EQ(trampoline->countJump, 5);
    EXPECT_FLOAT_EQ(trampoline->multiplierBounce, 1.3f);
    ASSERT_EQ(trampoline->pointsJump.size(), 1u);
    EXPECT_EQ(trampoline->pointsJump[0].transform->Position(), Vec3(1, 0, 2));
    // The level text gives this point no isBusy, so false here is the default.
    EXPECT_FALSE(trampoline->pointsJump[0].isBusy);
    EXPECT_EQ(trampoline->GetPositionCoinDrop(), Vec3(1, 0, 2));
    EXPECT_EQ(trampoline->defaultScale, Vec3(3, 3, 3));
    // The level text names neither of these two links; the components sit on the same object and
    // must hold each other after loading.
    EXPECT_EQ(trampoline->trampolineInflate, Get<TrampolineInflate>("tramp"));
    EXPECT_EQ(Get<TrampolineInflate>("tramp")->trampolineController, trampoline);
    EXPECT_FLOAT_EQ(Get<TrampolineInflate>("tramp")->capacity, 10);
    EXPECT_EQ(Get<TrampolineTrigger>("bed")->Trampoline(), trampoline);
    EXPECT_EQ(Get<PumpController>("pump")->PumpPosition(), Vec3(1, 0, 2));
    EXPECT_EQ(Get<PumpZone>("zone")->pumpController, Get<PumpController>("pump"));
}

TEST_F(ParkTypesTest, AFileThatWouldFailInPlayIsRefusedWithItsReason)
{
    struct Case
    {
        const char* what;
        std::string from, to;
        std::vector<std::string> expected;
    };
    // An empty `to` deletes the entry, and the match takes a neighbouring comma along so that the
    // rest is still valid JSON and the refusal comes from the field. "exit spots left out" matches
    // a line break and nine spaces too, so indenting the level text differently breaks it.
    const std::vector<Case> cases = {
        {"no capacity", "\"capacity\": 10,", "", {"component TrampolineInflate: capacity must be above 0"}},
        {"capacity 0", "\"capacity\": 10", "\"capacity\": 0", {"capacity must be above 0"}},
        {"air above capacity",
         "\"currentCapacity\": 0",
         "\"currentCapacity\": 12",
         {"currentCapacity must not exceed capacity"}},
        {"tick above a whole shape",
         "\"tickPrecentPumpAir\": 0.2",
         "\"tickPrecentPumpAir\": 1.5",
         {"component TrampolineInflate, field \"tickPrecentPumpAir\"", "above the maximum 1"}},
        {"no jumps per fill",
         "\"countJump\": 5",
         "\"countJump\": 0",
         {"field \"countJump\"", "below the minimum 1"}},
        {"no jump points",
         "\"pointsJump\": [{\"transform\": \"#spot\"}]",
         "\"pointsJump\": []",
         {"field \"pointsJump\": must not be empty"}},
        {"jump point without a place",
         "[{\"transform\": \"#spot\"}]",
         "[{\"isBusy\": false}]",
         {"pointsJump[0]", "transform", "missing required field"}},
        {"no exit spots",
         "\"exitTrampoline\": [\"#exit\"]",
         "\"exitTrampoline\": []",
         {"field \"exitTrampoline\": must not be empty"}},
        {"exit spots left out",
         ",\n         \"exitTrampoline\": [\"#exit\"]",
         "",
         {"component TrampolineController, field \"exitTrampoline\": missing required field"}},
        {"no start spot",
         "\"startPosition\": \"#spot\",",
         "",
         {"field \"startPosition\": missing required field"}},
        {"pump without its spot",
         "\"pumpPosition\": \"#spot\",",
         "",
         {"component PumpController, field \"pumpPosition\": missing required field"}},
        {"zone without its pump",
         "{\"type\": \"PumpZone\", \"pumpController\": \"#pump\"}",
         "{\"type\": \"PumpZone\"}",
         {"component PumpZone, field \"pumpController\": missing required field"}},
        {"landing collider without its trampoline",
         "{\"type\": \"TrampolineTrigger\", \"trampoline\": \"#tramp\"}",
         "{\"type\": \"TrampolineTrigger\"}",
         {"field \"trampoline\": missing required field"}},
    };
    for (const Case& c : cases)
    {
        // Starts from the intact level each time, so a refusal can come from this case's change
        // alone.
        const std::string error = Load(Replace(kPark, c.from, c.to));
        EXPECT_NE(error, "") << c.what;
        for (const std::string& part : c.expected)
            EXPECT_NE(error.find(part), std::string::npos) << c.what << ": " << error;
        // The message must also name the scene file, whichever field was at fault.
        EXPECT_NE(error.find("scenes/Park.json"), std::string::npos) << c.what << ": " << error;
    }
}
} // namespace
