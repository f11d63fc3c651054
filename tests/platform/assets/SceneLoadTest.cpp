// Good loads: field binding, references, shared assets, templates, hook order, callback lists.
#include "AssetsFixture.hpp"

#include <chrono>
#include <cmath>

namespace assets_test
{
namespace
{
// Loads scenes, templates and settings from JSON text and checks the live objects that result. A
// test names its scenes with Build, puts the text of each file in the files map under its path,
// loads through the engine, and then finds objects by name; files may be filled before or after
// Build, but before the load. Recorder and Clicker write what happens to them into a vector
// reached through a static pointer. That vector is local to the test, so the pointer has to be set
// back to null before the test ends.
class SceneLoad : public AssetsTest
{
};

TEST_F(SceneLoad, EveryFieldTypeBinds)
{
    Build({"Main"});
    files["settings/Game.json"] = R"({"type": "TestSettings", "count": 3, "title": "park"})";
    files["templates/Coin.json"] = R"({"name": "Coin", "components": [{"type": "Coin"}]})";
    // The speaker object takes no part in the checks below; all of them look at E, which gives a
    // value to one field of each kind.
    files["scenes/Main.json"] = R"({"objects": [
        {"id": "speaker", "name": "Speaker", "components": [{"type": "Speaker", "word": "hello"}]},
        {"id": "e", "name": "E", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [{"type": "Everything",
            "flag": true, "count": -7, "speed": 2.5, "precise": 0.125, "small": 200, "label": "x",
            "size": [1, 2], "offset": [3, 4, 5], "turn": [0, 90, 0], "tint": [0.5, 0.25, 1],
            "hexTint": "#ff000080", "mood": "Angry", "numbers": [1, 2, 3], "points": [[1, 0, 0], [0, 1, 0]],
            "moods": ["Happy", "Calm"], "settings": "settings/Game.json", "coinTemplate": "templates/Coin.json",
            "typedCoin": "templates/Coin.json", "raw": {"any": [1, "two"]}}]}
    ]})";
    // On failure the last log entry is printed, since that is where the loader leaves its reason.
    ASSERT_TRUE(engine->LoadSceneNow("Main")) << capture.Entries().back().text;

    Everything* e = Get<Everything>("E");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->TypeName(), "Everything");
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->count, -7);
    EXPECT_FLOAT_EQ(e->speed, 2.5f);
    EXPECT_DOUBLE_EQ(e->precise, 0.125);
    EXPECT_EQ(e->small, 200);
    EXPECT_EQ(e->label, "x");
    EXPECT_EQ(e->size, Vec2(1, 2));
    EXPECT_EQ(e->offset, Vec3(3, 4, 5));
    EXPECT_TRUE(SameRotation(e->turn, Quat::Euler(0, 90, 0)));
    // Three numbers give red, green and blue; alpha then becomes 1.
    EXPECT_EQ(e->tint, Color(0.5f, 0.25f, 1, 1));
    EXPECT_FLOAT_EQ(e->hexTint.r, 1);
    // The last two hex digits are alpha: 80 is 128, so 128 / 255, about 0.502.
    EXPECT_NEAR(e->hexTint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(e->mood, Mood::Angry);
    EXPECT_EQ(e->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(e->points, (std::vector<Vec3>{{1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(e->moods, (std::vector<Mood>{Mood::Happy, Mood::Calm}));
    ASSERT_TRUE(e->settings);
    EXPECT_EQ(e->settings->count, 3);
    EXPECT_FLOAT_EQ(e->settings->speed, 2); // absent: the C++ default stays
    EXPECT_EQ(e->settings->Name(), "Game");
    EXPECT_EQ(e->settings->TypeName(), "TestSettings");
    ASSERT_TRUE(e->coinTemplate);
    EXPECT_EQ(e->coinTemplate, e->typedCoin.Get()); // one parse per path
    // This field keeps its JSON as a value tree instead of converting it, so mixed arrays are
    // allowed in it.
    ASSERT_TRUE(e->raw.IsObject());
    EXPECT_EQ(e->raw.Find("any")->Items()[1].AsString(), "two");

    const Transform& t = e->transform();
    EXPECT_EQ(t.LocalPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(t.LocalScale(), Vec3(2, 2, 2));
    // The three numbers in the file are Euler angles in degrees, as Quat::Euler takes them.
    EXPECT_TRUE(SameRotation(t.LocalRotation(), Quat::Euler(0, 90, 0)));
}

TEST_F(SceneLoad, AbsentFieldsKeepTheirDefaults)
{
    Build({"Main"});
    files["scenes/Main.json"] = R"({"objects": [{"name": "E", "components": [{"type": "Everything"}]}]})";
    ASSERT_TRUE(engine->LoadSceneNow("Main"));
    Everything* e = Get<Everything>("E");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->label, "default");
    // A reference that the file never mentions can be told apart by WasSet.
    EXPECT_FALSE(e->target.WasSet());
    EXPECT_FALSE(e->settings);
    EXPECT_EQ(e->onUse.Count(), 0u);
}

TEST_F(SceneLoad, ReferencesResolveWithinTheFile)
{
    Build({"Main"});
    // After "#" comes an id or, failing that, an object's name: "#Talker" and "#ExitB" match no
    // id. Further parts after a slash walk down through child names, so "#park/Bed/Spot" needs no
    // id on Bed or Spot.
    files["scenes/Main.json"] = R"({"objects": [
        {"id": "park", "name": "Park", "children": [
            {"name": "Bed", "children": [{"name": "Spot"}]},
            {"id": "exitA", "name": "ExitA"},
            {"name": "ExitB"}]},
        {"id": "talker", "name": "Talker", "components": [{"type": "Speaker", "word": "boo"}]},
        {"name": "E", "components": [{"type": "Everything",
            "target": "#park", "anchor": "#exitA", "speaker": "#talker", "voice": "#Talker",
            "child": "#park/Bed/Spot", "exits": ["#exitA", "#ExitB", null],
            "places": [{"transform": "#park/Bed", "isBusy": true}, {"transform": "#exitA"}]}]}
    ]})";
    ASSERT_TRUE(engine->LoadSceneNow("Main")) << capture.Entries().back().text;
    Everything* e = Get<Everything>("E");
    ASSERT_TRUE(e);
    GameObject* park = Find("Park");
    EXPECT_EQ(e->target.Get(), park);
    // The field's type decides what the reference yields: "#exitA" gives a Transform here, "#park"
    // gave the object itself, and "#talker" gives the Speaker on that object.
    EXPECT_EQ(e->anchor.Get(), &Find("ExitA")->transform());
    EXPECT_EQ(e->speaker.Get(), Get<Speaker>("Talker"));
    ASSERT_TRUE(e->voice); // an interface, found by name
    EXPECT_EQ(e->voice->Say(), "boo");
    EXPECT_EQ(e->child.Get(), park->transform().Find("Bed/Spot"));
    // A null in the array keeps its place as an empty reference, so positions match the file.
    ASSERT_EQ(e->exits.size(), 3u);
    EXPECT_EQ(e->exits[1].Get(), &Find("ExitB")->transform());
    EXPECT_FALSE(e->exits[2]);
    ASSERT_EQ(e->places.size(), 2u);
    EXPECT_EQ(e->places[0].transform.Get(), park->transform().Find("Bed"));
    EXPECT_TRUE(e->places[0].isBusy);
    EXPECT_FALSE(e->places[1].isBusy);
    // Bed, ExitA and ExitB; Spot is a child of Bed and is not counted.
    EXPECT_EQ(park->transform().ChildCount(), 3u);
}

TEST_F(SceneLoad, InheritedFieldsBindThroughTheBase)
{
    Build({"Main"});
    // Keys of the base and of Walker itself stand side by side in one component object; the file
    // does not say which class a field comes from.
    files["scenes/Main.json"] = R"({"objects": [
        {"id": "goal", "name": "Goal"},
        {"name": "W", "components": [{"type": "Walker", "moveSpeed": 4, "goal": "#goal", "legs": 6}]}]})";
    ASSERT_TRUE(engine->LoadSceneNow("Main")) << capture.Entries().back().text;
    Walker* w = Get<Walker>("W");
    ASSERT_TRUE(w);
    EXPECT_FLOAT_EQ(w->moveSpeed, 4);
    EXPECT_EQ(w->goal.Get(), &Find("Goal")->transform());
    EXPECT_EQ(w->legs, 6);
}

TEST_F(SceneLoad, SettingsAssetIsSharedAcrossComponentsAndSceneLoads)
{
    Build({"Main", "Other"});
    files["settings/Game.json"] = R"({"type": "TestSettings", "count": 5})";
    // The two spellings of the path normalize to the same one, which is what makes A and B share
    // an object.
    const char* scene = R"({"objects": [
        {"name": "A", "components": [{"type": "Everything", "settings": "settings/Game.json"}]},
        {"name": "B", "components": [{"type": "Everything", "settings": "settings/./Game.json"}]}]})";
    files["scenes/Main.json"] = scene;
    files["scenes/Other.json"] = scene;
    ASSERT_TRUE(engine->LoadSceneNow("Main"));
    // Holding the pointer keeps the asset alive across the scene change, so the comparison below
    // cannot match a new object at a reused address.
    std::shared_ptr<TestSettings> first = Get<Everything>("A")->settings;
    ASSERT_TRUE(first);
    EXPECT_EQ(Get<Everything>("B")->settings, first);
    first->count = 9; // run-time changes are seen by every holder, and never written back

    ASSERT_TRUE(engine->LoadSceneNow("Other"));
    EXPECT_EQ(engine->ActiveSceneName(), "Other");
    EXPECT_EQ(Get<Everything>("A")->settings, first);
    // Still 9 and not the 5 in the file, so the second scene load did not read the settings again.
    EXPECT_EQ(Get<Everything>("A")->settings->count, 9);

    // An asset made in code is a separate object, with the given name and no path.
    auto made = engine->Assets().CreateAsset<TestSettings>("Made");
    EXPECT_NE(made, first);
    EXPECT_EQ(made->TypeName(), "TestSettings");
    EXPECT_EQ(made->Name(), "Made");
    EXPECT_TRUE(made->Path().empty());
    // The registry can also create by type name. The result is a pointer to the base, and it is
    // null when the name belongs to something other than an asset.
    std::shared_ptr<Asset> byName = engine->Assets().Types().CreateAsset("OtherSettings");
    ASSERT_TRUE(byName);
    EXPECT_TRUE(std::dynamic_pointer_cast<OtherSettings>(byName));
    EXPECT_FALSE(engine->Assets().Types().CreateAsset("Speaker")); // a component, not an asset
}

// A template whose root refers to its own child and to a speaker inside it.
void WriteCoinTemplate(std::map<std::string, std::string>& files)
{
    // "#mesh" is used for two fields of different types: mesh gets the child's Transform and
    // speaker gets the Speaker on it. The recorder tags on root and child show the order of hooks,
    // and the position (0, 1, 0) and value 2 are what later tests expect from an unchanged copy.
    files["templates/Coin.json"] = R"({"name": "Coin", "position": [0, 1, 0], "components": [
            {"type": "Coin", "value": 2, "mesh": "#mesh", "speaker": "#mesh"},
            {"type": "Recorder", "tag": "coin"}],
        "children": [{"id": "mesh", "name": "Mesh", "components": [
            {"type": "Speaker"}, {"type": "Recorder", "tag": "mesh"}]}]})";
}

TEST_F(SceneLoad, InstantiatedCopiesAreIndependentWithTheirOwnReferences)
{
    WriteCoinTemplate(files);
    std::vector<std::string> log;
    Recorder::log = &log;
    std::string error;
    // Templates can be loaded and instantiated without any scene file.
    TemplateRef tpl = engine->Assets().LoadTemplate("templates/Coin.json", error);
    ASSERT_TRUE(tpl) << error;
    EXPECT_EQ(engine->Assets().LoadTemplate("templates/Coin.json", error), tpl); // parsed once

    GameObject* a = Instantiate(scene(), tpl, Vec3(5, 0, 0), Quat::Euler(0, 90, 0));
    ASSERT_TRUE(a);
    // Every component of the copy is created before any is enabled; nothing starts yet.
    EXPECT_EQ(log,
              (std::vector<std::string>{"coin.created", "mesh.created", "coin.enabled", "mesh.enabled"}));
    log.clear();
    GameObject* b = Instantiate(scene(), tpl);
    ASSERT_TRUE(b);
    // Instantiating b logged its own created and enabled hooks. They are dropped so that only what
    // the frame adds is compared.
    log.clear();
    engine->Frame(0.02f);
    // One frame starts both copies, a before b, and in each the root before its child.
    EXPECT_EQ(log,
              (std::vector<std::string>{"coin.started", "mesh.started", "coin.started", "mesh.started"}));

    Coin* ca = a->GetComponent<Coin>();
    Coin* cb = b->GetComponent<Coin>();
    ASSERT_TRUE(ca && cb);
    // References are resolved for each copy, so each Coin points at the Mesh below itself and not
    // at one shared by all.
    EXPECT_EQ(ca->mesh.Get(), a->transform().Find("Mesh"));
    EXPECT_EQ(cb->mesh.Get(), b->transform().Find("Mesh"));
    EXPECT_NE(ca->mesh.Get(), cb->mesh.Get());
    EXPECT_EQ(ca->speaker.Get(), a->transform().Find("Mesh")->gameObject().GetComponent<Speaker>());
    ca->value = 10;
    EXPECT_EQ(cb->value, 2);
    EXPECT_EQ(a->transform().Position(), Vec3(5, 0, 0)); // the given world position replaces the template's
    EXPECT_EQ(b->transform().Position(), Vec3(0, 1, 0));
    // The vector dies with this function, and a hook that ran later would write into it.
    Recorder::log = nullptr;
}

TEST_F(SceneLoad, TypedTemplateHandsBackTheRootComponent)
{
    WriteCoinTemplate(files);
    Build({"Main"});
    files["scenes/Main.json"] = R"({"objects": [{"id": "parent", "name": "Parent", "position": [1, 0, 0]},
        {"name": "E", "components": [{"type": "Everything", "typedCoin": "templates/Coin.json"}]}]})";
    ASSERT_TRUE(engine->LoadSceneNow("Main")) << capture.Entries().back().text;
    Everything* e = Get<Everything>("E");
    // With a typed template the call returns the Coin on the new root, so no GetComponent is
    // needed.
    Coin* coin = Instantiate(scene(), e->typedCoin, Vec3(0, 0, 3), Quat(), &Find("Parent")->transform());
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->transform().Parent(), &Find("Parent")->transform());
    EXPECT_EQ(coin->transform().Position(), Vec3(0, 0, 3));
    // The position passed in is in world space even when a parent is given. The parent stands at
    // (1, 0, 0) without rotation or scale, so the local position is (0, 0, 3) - (1, 0, 0) = (-1,
    // 0, 3).
    EXPECT_EQ(coin->transform().LocalPosition(), Vec3(-1, 0, 3));
}

TEST_F(SceneLoad, TemplateInstancesInAScene)
{
    WriteCoinTemplate(files);
    Build({"Main"});
    // A template instance is an object entry with "template" in it. Its other keys replace or add
    // to what the template says: c1 changes name and position, while c2 also overrides two Coin
    // fields and brings a child of its own.
    files["scenes/Main.json"] = R"({"objects": [
        {"id": "talker", "name": "Talker", "components": [{"type": "Speaker"}]},
        {"name": "Row", "children": [
            {"template": "templates/Coin.json", "id": "c1", "name": "Coin1", "position": [1, 0, 0]},
            {"template": "templates/Coin.json", "id": "c2", "position": [2, 0, 0],
             "overrides": {"Coin": {"value": 7, "speaker": "#talker"}},
             "children": [{"name": "Extra"}]}]},
        {"name": "E", "components": [{"type": "Everything", "target": "#c2", "child": "#c1/Mesh"}]}]})";
    ASSERT_TRUE(engine->LoadSceneNow("Main")) << capture.Entries().back().text;
    GameObject* row = Find("Row");
    ASSERT_TRUE(row);
    ASSERT_EQ(row->transform().ChildCount(), 2u);
    GameObject& c1 = row->transform().GetChild(0)->gameObject();
    GameObject& c2 = row->transform().GetChild(1)->gameObject();
    EXPECT_EQ(c1.Name(), "Coin1");
    // Without a name of its own the instance is called by its id, not "Coin" as in the template.
    EXPECT_EQ(c2.Name(), "c2");
    EXPECT_EQ(c1.transform().LocalPosition(), Vec3(1, 0, 0));
    // Overrides on c2 do not reach c1, which keeps the template's value.
    EXPECT_EQ(c1.GetComponent<Coin>()->value, 2);
    EXPECT_EQ(c2.GetComponent<Coin>()->value, 7);
    // Overrides resolve in the scene; the template's own references stay inside the instance.
    EXPECT_EQ(c2.GetComponent<Coin>()->speaker.Get(), Get<Speaker>("Talker"));
    EXPECT_EQ(c2.GetComponent<Coin>()->mesh.Get(), c2.transform().Find("Mesh"));
    // The children listed with the instance are added to those of the template; Mesh is still
    // there as well.
    EXPECT_TRUE(c2.transform().Find("Extra"));
    Everything* e = Get<Everything>("E");
    EXPECT_EQ(e->target.Get(), &c2);
    // A path can lead into an instance, to an object that only the template file describes.
    EXPECT_EQ(e->child.Get(), c1.transform().Find("Mesh"));
}

TEST_F(SceneLoad, HooksRunCreatedThenEnabledThenStartedNextFrame)
{
    std::vector<std::string> log;
    Recorder::log = &log;
    Build({"Main"});
    files["scenes/Main.json"] = R"({"objects": [
        {"name": "A", "components": [{"type": "Recorder", "tag": "a"}], "children": [
            {"name": "B", "components": [{"type": "Recorder", "tag": "b"}, {"type": "Recorder", "tag": "off", "enabled": false}]}]},
        {"name": "Hidden", "active": false, "components": [{"type": "Recorder", "tag": "hidden"}]},
        {"name": "C", "components": [{"type": "Recorder", "tag": "c"}]}]})";
    ASSERT_TRUE(engine->LoadSceneNow("Main"));
    // Each stage is finished for the whole scene before the next begins, parents ahead of
    // children. A disabled component is still created but not enabled, while a component on an
    // inactive object gets no hook at all.
    EXPECT_EQ(log, (std::vector<std::string>{"a.created", "b.created", "off.created", "c.created",
                                             "a.enabled", "b.enabled", "c.enabled"}));
    log.clear();
    engine->Frame(0.02f);
    // "off" is missing because a component that is not enabled is not started either.
    EXPECT_EQ(log, (std::vector<std::string>{"a.started", "b.started", "c.started"}));
    EXPECT_FALSE(Get<Recorder>("Hidden")); // Find skips inactive objects
    Recorder::log = nullptr;
}

TEST_F(SceneLoad, PersistentRootsSurviveTheNextLoad)
{
    Build({"Boot", "Level"});
    files["scenes/Boot.json"] = R"({"objects": [{"name": "Keep", "persistent": true}, {"name": "Drop"}]})";
    files["scenes/Level.json"] = R"({"objects": [{"name": "Fresh"}]})";
    // An index counts in the order of the list given to Build, so 0 is Boot.
    ASSERT_TRUE(engine->LoadSceneNow(0));
    ASSERT_TRUE(engine->LoadSceneNow("Level"));
    // Only the root marked persistent is carried over, and it stands beside the new scene's
    // objects.
    EXPECT_TRUE(Find("Keep"));
    EXPECT_FALSE(Find("Drop"));
    EXPECT_TRUE(Find("Fresh"));
}

TEST_F(SceneLoad, CallbackListRunsInOrderAndSkipsDestroyedTargets)
{
    std::vector<std::string> notes;
    Clicker::notes = &notes;
    Build({"Main"});
    // Entries differ in what they need: most name a target and a component, Log has no target, and
    // SetActive acts on the object itself and so names no component. "arg" takes the form that the
    // operation wants, such as a string, a vector or a bool.
    files["scenes/Main.json"] = R"({"objects": [
        {"id": "door", "name": "Door"},
        {"id": "n1", "name": "N1", "components": [{"type": "Clicker"}]},
        {"id": "n2", "name": "N2", "components": [{"type": "Clicker"}]},
        {"name": "Button", "components": [{"type": "Clicker", "onClick": [
            {"target": "#n2", "component": "Clicker", "op": "Note", "arg": "first"},
            {"target": "#door", "component": "Transform", "op": "SetLocalScale", "arg": [1, 2, 1]},
            {"target": "#door", "component": "Transform", "op": "SetPosition", "arg": [0, 0, 4]},
            {"component": "Log", "op": "Info", "arg": "clicked"},
            {"target": "#n1", "component": "Clicker", "op": "Note", "arg": "second"},
            {"target": "#n1", "component": "Clicker", "op": "SetEnabled", "arg": false},
            {"target": "#door", "op": "SetActive", "arg": false}]}]}]})";
    ASSERT_TRUE(engine->LoadSceneNow("Main")) << capture.Entries().back().text;
    Clicker* button = Get<Clicker>("Button");
    ASSERT_TRUE(button);
    // Fetched before the list runs, because its last entry makes the door inactive and Find would
    // then miss it.
    GameObject* door = Find("Door");
    ASSERT_TRUE(door);
    EXPECT_EQ(button->onClick.Count(), 7u);
    // A listener added in code runs after the entries from the file, hence "code" at the end of
    // the notes.
    button->onClick.AddListener([&] { notes.push_back("code"); });

    button->onClick.Invoke();
    EXPECT_EQ(notes, (std::vector<std::string>{"first", "second", "code"}));
    EXPECT_EQ(door->transform().LocalScale(), Vec3(1, 2, 1));
    EXPECT_EQ(door->transform().Position(), Vec3(0, 0, 4));
    EXPECT_FALSE(door->ActiveSelf());
    // Get still finds the component, as only the component is disabled and its object stays
    // active.
    EXPECT_FALSE(Get<Clicker>("N1")->Enabled());
    EXPECT_TRUE(capture.Contains("clicked"));

    scene().Destroy(Find("N2"));
    // The frame lets the destruction take effect before the list is run again.
    engine->Frame(0.02f);
    notes.clear();
    button->onClick.Invoke();
    // The entry for N2 is skipped without stopping those behind it. N1's Clicker was disabled by
    // the first run, and yet it still gets its note: being disabled does not block an operation.
    EXPECT_EQ(notes, (std::vector<std::string>{"second", "code"}));
    Clicker::notes = nullptr;
}

TEST_F(SceneLoad, SceneLoadOperationsTakeEffectAtTheEndOfTheFrame)
{
    Build({"Main", "Second"});
    files["scenes/Main.json"] =
        R"({"objects": [{"name": "Button", "components": [{"type": "Clicker", "onClick": [
        {"component": "Scene", "op": "Load", "arg": "Second"}]}]}]})";
    files["scenes/Second.json"] =
        R"({"objects": [{"name": "Button", "components": [{"type": "Clicker", "onClick": [
        {"component": "Scene", "op": "LoadIndex", "arg": 0}]}]}]})";
    ASSERT_TRUE(engine->LoadSceneNow("Main"));
    // Only requests the load. The button's own scene therefore outlives the callback that is
    // running in it.
    Get<Clicker>("Button")->onClick.Invoke();
    EXPECT_TRUE(engine->LoadPending());
    EXPECT_EQ(engine->ActiveSceneName(), "Main");
    engine->Frame(0.02f);
    EXPECT_EQ(engine->ActiveSceneName(), "Second");

    // Looked up again, since the earlier Button went away with Main.
    Get<Clicker>("Button")->onClick.Invoke();
    EXPECT_EQ(engine->ActiveSceneIndex(), 1);
    engine->Frame(0.02f);
    EXPECT_EQ(engine->ActiveSceneIndex(), 0);
    // The direct load and the two that the buttons asked for.
    EXPECT_EQ(engine->SceneLoads(), 3);
}

TEST_F(SceneLoad, SettingsFilesHoldCallbackListsTemplatesAndOtherAssets)
{
    WriteCoinTemplate(files);
    files["settings/Game.json"] = R"({"type": "TestSettings", "count": 4})";
    files["settings/Actions.json"] = R"({"type": "ActionSettings", "spawn": "templates/Coin.json",
        "nested": ["settings/Game.json", "settings/Game.json"],
        "actions": [{"component": "Log", "op": "Info", "arg": "from settings"}]})";
    std::string error;
    // No scene is loaded in this test, so the callback list in the file has to work without one.
    auto actions = engine->Assets().LoadAsset<ActionSettings>("settings/Actions.json", error);
    ASSERT_TRUE(actions) << error;
    ASSERT_EQ(actions->nested.size(), 2u);
    // Naming one path twice gives two pointers to a single object.
    EXPECT_EQ(actions->nested[0], actions->nested[1]);
    EXPECT_EQ(actions->nested[0]->count, 4);
    EXPECT_TRUE(actions->spawn);
    actions->actions.Invoke();
    EXPECT_TRUE(capture.Contains("from settings"));
    // The file is fine and already loaded, but asking for it as another type gives null and an
    // error that names the type asked for.
    EXPECT_FALSE(engine->Assets().LoadAsset<TestSettings>("settings/Actions.json", error));
    EXPECT_NE(error.find("not TestSettings"), std::string::npos) << error;
}
// Every object once built its path from its parents' names, for messages it mostly never gave:
// thousands of objects under long-named parents copied gigabytes. A deep and a wide tree with
// their messages still naming the whole path.
TEST_F(SceneLoad, ObjectsUnderLongPathsLoadInTimeAndMessagesNameTheirPath)
{
    // A leaf's full path takes 100 * (65536 + 1) = 6,553,700 characters. Building it for each of
    // the 5000 leaves would copy more than 32 GB.
    const std::string longName(64 * 1024, 'n');
    std::string tree;
    constexpr int depth = 100, leaves = 5000;
    // Every level opens an object and its children array, so closing needs one "]}" for each.
    for (int i = 0; i < depth; ++i)
        tree += R"({"name": ")" + longName + R"(", "children": [)";
    for (int i = 0; i < leaves; ++i)
        tree += std::string(i ? ", " : "") + R"({"name": "Leaf)" + std::to_string(i) + "\"}";
    const std::string closing = [&]
    {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += "]}";
        return s;
    }();
    Build({"Main", "Bad"});
    files["scenes/Main.json"] = "{\"objects\": [" + tree + closing + "]}";
    // The faulty object comes after all the leaves, at the deepest level, so the loader goes
    // through the whole tree before it meets the unknown key.
    files["scenes/Bad.json"] = "{\"objects\": [" + tree + R"(, {"name": "Last", "sped": 1})" + closing + "]}";

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(engine->LoadSceneNow("Main"));
    // One object for each level and one for each leaf, 5100 in all.
    EXPECT_EQ(scene().ObjectCount(), size_t(depth + leaves));
    EXPECT_FALSE(engine->LoadSceneNow("Bad"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Under half a second optimised; four minutes before.
    EXPECT_LT(seconds, 20.0);

    std::string path;
    for (int i = 0; i < depth; ++i)
        path += longName + "/";
    // The failed load must leave its message as the last log entry.
    const std::string& message = capture.Entries().back().text;
    // Calling rfind with position 0 tests only for a match at the very start, so the message must
    // begin with the file and the full, unshortened path. The failure output is cut to 300
    // characters because the message is over six million long.
    EXPECT_EQ(message.rfind("scenes/Bad.json: object \"" + path + "Last\": unknown key \"sped\"", 0), 0u)
        << message.substr(0, 300);
}
} // namespace
} // namespace assets_test
