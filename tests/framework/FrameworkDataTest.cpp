// The framework's types in data files: a host placed in a scene, action blocks with designer
// callback lists, argument assets, a prototyper with its trigger asset and a subscriber.
#include "framework/FrameworkTypes.hpp"
#include "framework/MB_Utilities.hpp"
#include "framework/VisualPrototyping/VisualPrototyping.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"

#include <gtest/gtest.h>

#include <any>
#include <map>
#include <stdexcept>
#include <string>

using namespace platform;
using namespace Wren_Framework;
using namespace Wren_Framework::VisualPrototyping;

namespace
{
// Asks for the host in its creation hook, as a component created before the host's would.
struct AsksForHost : Component
{
    // Static, so a test can read it without reaching the component, even after a scene load has
    // destroyed it. It therefore has to be cleared for each test.
    static inline MB_Utilities* found = nullptr;
    void onCreated() override { found = MB_Utilities::Instance(); }
};

// Gives scene data a place to put action blocks, so that a test can run them directly without a
// trigger.
struct Sequencer : Component
{
    std::vector<VisualActionBlock> blocks;
};

// Loads scenes and assets from a map in memory. A test fills in files and then loads a scene by
// name; build.json already lists First and Second, so only the scenes a test uses need text.
class FrameworkData : public ::testing::Test
{
protected:
    FrameworkData()
    {
        // The reader is set up while the map is still empty and finds entries added later, so it
        // depends on files itself. The map is declared before engine and is thus destroyed after
        // it.
        engine.Assets().SetFileReader(AssetDatabase::MemoryReader(files));
        Registry& types = engine.Assets().Types();
        // The types have to be registered before a scene is loaded, since the data names its
        // components by these strings.
        RegisterFrameworkTypes(types);
        types.AddComponent<AsksForHost>("AsksForHost");
        types.AddComponent<Sequencer>("Sequencer").Field("blocks", &Sequencer::blocks);
        files["build.json"] = R"({"scenes": ["scenes/First.json", "scenes/Second.json"]})";
        AsksForHost::found = nullptr;
    }

    Scene& scene() { return engine.GetScene(); }

    LogCapture log;
    std::map<std::string, std::string> files;
    Engine engine;
};
} // namespace

TEST_F(FrameworkData, EveryFieldAndArgumentTypeIsRegistered)
{
    // Verify answers with text describing what is wrong, so a failure here prints the type at
    // fault.
    EXPECT_EQ(engine.Assets().Types().Verify(), "");
}

// The host that Instance() found before its own creation hook ran is kept by that hook;
// the duplicate a later scene places is destroyed without taking the host out of service.
TEST_F(FrameworkData, APlacedHostFoundEarlyStaysAndOutlivesSceneLoads)
{
    // The asker stands before the host in the list, so its creation hook calls Instance() while
    // the host's own hook has not yet run.
    files["scenes/First.json"] = R"({"objects": [
        {"id": "asker", "components": [{"type": "AsksForHost"}]},
        {"id": "host", "name": "Placed host", "components": [{"type": "MB_Utilities"}]}]})";
    files["scenes/Second.json"] = R"({"objects": [
        {"id": "again", "components": [{"type": "MB_Utilities"}]}]})";
    ASSERT_TRUE(engine.LoadSceneNow("First")) << log.Entries().back().text;
    GameObject* placed = scene().Find("Placed host");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(AsksForHost::found, placed->GetComponent<MB_Utilities>());
    // The frame gives a wrongly requested destroy time to take effect; the pointer check after it
    // would otherwise pass too early.
    engine.Frame(0.02f);
    ASSERT_EQ(scene().Find("Placed host"), placed);
    EXPECT_TRUE(placed->IsPersistent());

    ASSERT_TRUE(engine.LoadSceneNow("Second"));
    engine.Frame(0.02f);
    // The asker is not persistent, so its absence shows that the first scene was really unloaded
    // and the host did not survive for lack of an unload.
    EXPECT_EQ(scene().Find("asker"), nullptr);
    EXPECT_EQ(scene().Find("again"), nullptr) << "a second host destroys itself";
    EXPECT_EQ(scene().Find("Placed host"), placed);
    // Destroying the duplicate must not clear the instance that belongs to the first host.
    EXPECT_EQ(MB_Utilities::Instance(), placed->GetComponent<MB_Utilities>());
}

TEST_F(FrameworkData, ABlockFromDataCallsItsDesignerCallbacksInTime)
{
    // The first action has no delay and the second waits half a second, so one block covers both
    // the immediate and the timed path.
    files["scenes/First.json"] = R"({"objects": [
        {"id": "door"},
        {"id": "sequencer", "components": [{"type": "Sequencer", "blocks": [{"actionBlock": [
            {"description": "greet", "action": [{"component": "Log", "op": "Info", "arg": "hello"}]},
            {"actionDelay": 0.5, "action": [{"target": "#door", "op": "SetActive", "arg": false}]}
        ]}]}]}]})";
    ASSERT_TRUE(engine.LoadSceneNow("First")) << log.Entries().back().text;
    Sequencer* sequencer = scene().FindObjectOfType<Sequencer>();
    ASSERT_NE(sequencer, nullptr);
    ASSERT_EQ(sequencer->blocks.size(), 1u);
    VisualActionBlock& block = sequencer->blocks[0];
    EXPECT_EQ(block.actionBlock[0].description, "greet");
    // The block's length is its longest single delay, here the larger of 0 and 0.5.
    EXPECT_EQ(block.MaxBlockDelay(), 0.5f);

    GameObject* door = scene().Find("door");
    block.ExecuteActionBlock();
    // An action without a delay runs inside ExecuteActionBlock itself, before any frame.
    EXPECT_EQ(log.CountOf("hello"), 1);
    EXPECT_TRUE(door->ActiveSelf());
    // One quarter second is short of the 0.5 delay and two reach it exactly. Both numbers are
    // exact in binary, so rounding cannot move the call to another frame.
    engine.Frame(0.25f);
    EXPECT_TRUE(door->ActiveSelf());
    engine.Frame(0.25f);
    EXPECT_FALSE(door->ActiveSelf());
}

TEST_F(FrameworkData, ArgumentAssetsAreReadBackByPositionAndType)
{
    // The null keeps its place in the list, so position 3 exists but holds no argument, while 4 is
    // past the end.
    files["settings/Args.json"] =
        R"({"type": "VisualActionArgs", "args": ["settings/Count.json", "settings/Tint.json", "settings/Word.json", null]})";
    files["settings/Count.json"] = R"({"type": "VisualActionIntArgument", "intValue": 3})";
    files["settings/Tint.json"] = R"({"type": "VisualActionColorArgument", "colorValue": "#ff0000"})";
    files["settings/Word.json"] = R"({"type": "VisualActionStringArgument", "stringValue": "jump"})";
    std::string error;
    auto args = engine.Assets().LoadAsset<VisualActionArgs>("settings/Args.json", error);
    ASSERT_TRUE(args) << error;

    // The type asked for must be exactly the stored one, because the value travels in a std::any.
    EXPECT_EQ(args->GetArgumentValueAs<int>(0), 3);
    const Color tint = args->GetArgumentValueAs<Color>(1);
    EXPECT_EQ(tint.r, 1.0f);
    EXPECT_EQ(tint.g, 0.0f);
    EXPECT_EQ(args->GetArgumentValueAs<std::string>(2), "jump");
    EXPECT_THROW(args->GetArgumentValueAs<float>(0), std::bad_any_cast) << "no conversion between kinds";
    // An empty position and a position outside the list fail with different exceptions, so a
    // caller can tell a gap in the data from a wrong index.
    EXPECT_THROW(args->GetArgumentValueAs<int>(3), std::invalid_argument);
    EXPECT_THROW(args->GetArgumentValueAs<int>(4), std::out_of_range);
    EXPECT_THROW(args->GetArgumentValueAs<int>(-1), std::out_of_range);
}

TEST_F(FrameworkData, APrototyperFromDataRunsItsBlocksOnItsKeyAndRefusesToLoadWithoutATrigger)
{
    files["settings/Keys.json"] = R"({"type": "VisualActionButtonTrigger", "triggerButtonCode": "Space"})";
    // The prototyper has one block and the subscriber two, the first of them empty. The first
    // press therefore logs only "first", and the second reaches the subscriber's block at position
    // 1 although the prototyper has none there.
    files["scenes/First.json"] = R"({"objects": [
        {"id": "proto", "components": [{"type": "VisualPrototyper", "visualActionTrigger": "settings/Keys.json",
            "actionBlocks": [{"actionBlock": [{"action": [{"component": "Log", "op": "Info", "arg": "first"}]}]}]}]},
        {"id": "sub", "components": [{"type": "VisualPrototyperSubscriber", "visualActions": [{"actionBlock": []},
            {"actionBlock": [{"action": [{"component": "Log", "op": "Info", "arg": "second"}]}]}]}]}]})";
    files["scenes/Second.json"] =
        R"({"objects": [{"id": "proto", "components": [{"type": "VisualPrototyper"}]}]})";
    ASSERT_TRUE(engine.LoadSceneNow("First")) << log.Entries().back().text;
    auto* prototyper = scene().FindObjectOfType<VisualPrototyper>();
    ASSERT_NE(prototyper, nullptr);
    EXPECT_EQ(prototyper->visualActionTrigger->Name(), "Keys");
    // The subscriber has joined by the end of the load, before any frame has run.
    EXPECT_EQ(prototyper->subscribers.size(), 1u);
    engine.Frame(0.02f);
    for (const char* line : {"first", "second"})
    {
        engine.Input().Push(InputEvent::KeyDown(Key::Space));
        engine.Frame(0.02f);
        // The key is released in a frame of its own, so the next KeyDown counts as a new press and
        // not as a key still held.
        engine.Input().Push(InputEvent::KeyUp(Key::Space));
        engine.Frame(0.02f);
        EXPECT_EQ(log.CountOf(line), 1) << line;
    }

    // A missing trigger fails the whole load, and the last log line has to name the field so that
    // the data can be mended.
    EXPECT_FALSE(engine.LoadSceneNow("Second"));
    EXPECT_NE(log.Entries().back().text.find("visualActionTrigger"), std::string::npos)
        << log.Entries().back().text;
}
