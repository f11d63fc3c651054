// Bad data files: each stops the load with one message naming what is wrong, and leaves the
// running scene as it was.
#include "AssetsFixture.hpp"

namespace assets_test
{
namespace
{
// Feeds the loader a table of broken files and checks both halves of a refusal: a single message
// that names the fault, and a running scene left as it was. Cases builds the table, LayOut puts
// one entry into a fresh engine beside a good scene, and the table tests then load or merely check
// the bad one. The remaining tests take situations the table does not fit: the build list,
// instantiating a template, a load requested during play, and the limits on nesting and on chains
// of files. Expected texts are fragments, so wording around them may change.
struct BadCase
{
    const char* name;
    // The text is not owned, so it has to be a literal or a string that outlives the table.
    const char* scene; // scenes/Bad.json; null for no file at all
    // Fragments that must all occur in the one message; their order is not checked.
    std::vector<std::string> expected;
    // Further files by path, for faults that lie in a template or settings file the scene names.
    std::map<std::string, std::string> extra = {};
};

// An object "A" holding one component, and a few plain objects to point at.
std::string WithComponent(const std::string& component)
{
    // "plain" has no listed components and "talker" has a Speaker, so a reference can point at a
    // real object that either has or lacks what the field wants. The component under test sits on
    // "A", the name the expected messages use.
    return R"({"objects": [{"id": "plain", "name": "Plain"},
        {"id": "talker", "name": "Talker", "components": [{"type": "Speaker"}]},
        {"id": "a", "name": "A", "components": [)" +
           component + "]}]}";
}

// Objects nested `depth` levels through children, the innermost one `innermost`.
std::string NestedChildren(int depth, const std::string& innermost)
{
    // A depth of 2 gives L0 holding L1 holding `innermost`; 0 gives `innermost` alone. Each level
    // opens one object and one array, so the JSON nests twice as deep as the objects.
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += R"({"name": "L)" + std::to_string(i) + R"(", "children": [)";
    s += innermost;
    for (int i = 0; i < depth; ++i)
        s += "]}";
    return s;
}

// A well-formed template whose only fault is the missing Coin on its root, so it fails only where
// a Coin or an asset is demanded.
const std::string kTemplateWithoutCoin = R"({"name": "NoCoin", "components": [{"type": "Speaker"}]})";

std::vector<BadCase> Cases()
{
    // These strings are static because the table keeps only their c_str(). As locals they would be
    // destroyed on return and leave the cases pointing at freed text.
    static const std::string unknownComponent = WithComponent(R"({"type": "Nope"})");
    static const std::string unknownField = WithComponent(R"({"type": "Everything", "sped": 3})");
    static const std::string missingRequired = WithComponent(R"({"type": "Needy", "spots": []})");
    static const std::string requiredNull =
        WithComponent(R"({"type": "Needy", "speaker": null, "spots": []})");
    // The first entry is valid and the second null, so the message has to give the index,
    // spots[1].
    static const std::string requiredEntry =
        WithComponent(R"({"type": "Needy", "speaker": "#talker", "spots": ["#plain", null]})");
    static const std::string wrongType = WithComponent(R"({"type": "Everything", "speed": "fast"})");
    // A fraction is refused rather than rounded, even though the value is well within range.
    static const std::string wrongInt = WithComponent(R"({"type": "Everything", "count": 2.5})");
    // One byte ends at 255, so the number is a proper integer that is simply too big.
    static const std::string overflow = WithComponent(R"({"type": "Everything", "small": 300})");
    // A whole number, so it gets past the check for fractions and has to be stopped by range,
    // before any conversion to int.
    static const std::string hugeInt = WithComponent(R"({"type": "Everything", "count": 1e300})");
    // Finite as a double but above the largest float, about 3.4e38; a plain conversion would not
    // keep it finite.
    static const std::string hugeFloat = WithComponent(R"({"type": "Everything", "speed": 1e39})");
    // The same limit applies to each part of a vector, and the message names the part, offset.y.
    static const std::string hugeVector = WithComponent(R"({"type": "Everything", "offset": [0, -1e39, 0]})");
    static const std::string hugeColour = WithComponent(R"({"type": "Everything", "tint": [1, 1, 1, 4e38]})");
    static const std::string hugeInArray =
        WithComponent(R"({"type": "Everything", "points": [[0, 0, 0], [0, 0, 3.5e38]]})");
    static const std::string hugeArgument = WithComponent(
        R"({"type": "Clicker", "onClick": [{"target": "#plain", "component": "Transform", "op": "SetLocalScale", "arg": [1, 1e39, 1]}]})");
    static const std::string dangling = WithComponent(R"({"type": "Everything", "target": "#nope"})");
    // The part after the slash names a child. The object itself exists, so only the second step of
    // the lookup fails.
    static const std::string badChild = WithComponent(R"({"type": "Everything", "child": "#plain/Missing"})");
    static const std::string notARef = WithComponent(R"({"type": "Everything", "target": "plain"})");
    static const std::string noComponent = WithComponent(R"({"type": "Everything", "speaker": "#plain"})");
    static const std::string noInterface = WithComponent(R"({"type": "Everything", "voice": "#plain"})");
    static const std::string range = WithComponent(R"({"type": "Ranged", "speed": 20})");
    static const std::string vecRange = WithComponent(R"({"type": "Ranged", "area": [1, -1]})");
    static const std::string nonEmpty = WithComponent(R"({"type": "Ranged", "list": []})");
    static const std::string check = WithComponent(R"({"type": "Ranged", "low": 5, "high": 1})");
    // The minimum belongs to Mover's field, while the message has to name Walker, the component in
    // the file.
    static const std::string inheritedMin = WithComponent(R"({"type": "Walker", "moveSpeed": -1})");
    static const std::string unknownEnum = WithComponent(R"({"type": "Everything", "mood": "Furious"})");
    // 2 is the underlying value of Happy, yet it is refused: enumerators are given by name only.
    static const std::string enumInArray = WithComponent(R"({"type": "Everything", "moods": ["Calm", 2]})");
    static const std::string escape =
        WithComponent(R"({"type": "Everything", "settings": "../secret.json"})");
    static const std::string absolute = WithComponent(R"({"type": "Everything", "settings": "/etc/passwd"})");
    static const std::string missingAsset =
        WithComponent(R"({"type": "Everything", "settings": "settings/Missing.json"})");
    static const std::string wrongAsset =
        WithComponent(R"({"type": "Everything", "settings": "settings/Other.json"})");
    static const std::string templateAsAsset =
        WithComponent(R"({"type": "Everything", "settings": "templates/NoCoin.json"})");
    static const std::string assetAsTemplate =
        WithComponent(R"({"type": "Everything", "coinTemplate": "settings/Other.json"})");
    static const std::string typedTemplate =
        WithComponent(R"({"type": "Everything", "typedCoin": "templates/NoCoin.json"})");
    static const std::string badTemplateField =
        WithComponent(R"({"type": "Everything", "coinTemplate": "templates/BadCoin.json"})");
    // Shared by several cases. The scene stays the same and each case supplies its own
    // settings/Bad.json through `extra`.
    static const std::string badAsset =
        WithComponent(R"({"type": "Everything", "settings": "settings/Bad.json"})");
    // The second record leaves out its transform, so the message must reach inside the array
    // entry: places[1].transform.
    static const std::string recordRef =
        WithComponent(R"({"type": "Everything", "places": [{"transform": "#plain"}, {"isBusy": true}]})");
    // Transform offers SetLocalScale but not SetScale; the message is expected to mention the near
    // name as well.
    static const std::string badCall = WithComponent(
        R"({"type": "Clicker", "onClick": [{"target": "#plain", "component": "Transform", "op": "SetScale", "arg": [1, 1, 1]}]})");
    static const std::string badCallArg = WithComponent(
        R"({"type": "Clicker", "onClick": [{"target": "#plain", "op": "SetActive", "arg": "yes"}]})");
    // Without a target the loader cannot tell which Transform is meant, even though component,
    // operation and argument are all right.
    static const std::string callNoTarget = WithComponent(
        R"({"type": "Clicker", "onClick": [{"component": "Transform", "op": "SetLocalScale", "arg": [1, 1, 1]}]})");
    static const std::string callMissingArg =
        WithComponent(R"({"type": "Clicker", "onClick": [{"target": "#plain", "op": "SetActive"}]})");
    static const std::string callNoComponent = WithComponent(
        R"({"type": "Clicker", "onClick": [{"target": "#plain", "component": "Clicker", "op": "Note", "arg": "x"}]})");

    // A thousand templates, each 100 levels of children deep with the next template innermost:
    // 100,000 levels of objects, which a recursive builder cannot reach the end of.
    static const std::map<std::string, std::string> tower = []
    {
        // Each file nests about 200 brackets, under the JSON limit of 256, so it parses on its
        // own. Only the sum is too deep: T0 fills levels 1 to 100, T1 up to 200, and T2 crosses
        // 256, which is why the message names T2.
        std::map<std::string, std::string> files;
        for (int i = 0; i < 1000; ++i)
            files["templates/T" + std::to_string(i) + ".json"] =
                NestedChildren(100, R"({"template": "templates/T)" + std::to_string(i + 1) + R"(.json"})");
        // The chain does end, so depth is the only thing wrong with it and not a missing file.
        files["templates/T1000.json"] = R"({"name": "Top"})";
        return files;
    }();
    // 200 objects are fewer than the 256 object levels allowed, but each brings an object and an
    // array, about 400 brackets, so the parser refuses the text before objects are counted.
    static const std::string deepScene = "{\"objects\": [" + NestedChildren(200, "{}") + "]}";

    // Each entry gives the name shown on failure, the scene text, the fragments to find and, if
    // needed, extra files. When adding one, let it hold a single fault, because the load stops at
    // the first and must log exactly one error.
    return {
        {"nesting deeper than a file may",
         deepScene.c_str(),
         {"scenes/Bad.json: malformed JSON: nested deeper than 256 arrays and objects at line 1, column"}},
        {"objects nested deeper through templates",
         R"({"objects": [{"template": "templates/T0.json"}]})",
         {"templates/T2.json (instance \"",
          "objects nest deeper than 256 levels (children and template instances)"},
         tower},
        {"malformed JSON",
         R"({"objects": [{"name": "A",, }]})",
         {"scenes/Bad.json: malformed JSON", "line 1"}},
        {"duplicate key",
         R"({"objects": [{"name": "A", "name": "B"}]})",
         {"scenes/Bad.json", "duplicate key \"name\""}},
        {"missing file", nullptr, {"scenes/Bad.json: cannot read the file"}},
        {"not a scene", R"([1, 2])", {"scenes/Bad.json", "expected {\"objects\""}},
        {"unknown object key",
         R"({"objects": [{"name": "Park", "children": [{"name": "A", "positon": [0, 0, 0]}]}]})",
         {"object \"Park/A\"", "unknown key \"positon\""}},
        {"bad position",
         R"({"objects": [{"name": "A", "position": [1, 2]}]})",
         {"object \"A\"", "key \"position\"", "expected [x, y, z], got an array"}},
        {"duplicate id",
         R"({"objects": [{"id": "x", "name": "A"}, {"id": "x", "name": "B"}]})",
         {"object \"B\"", "id \"x\" is used twice"}},
        {"persistent child",
         R"({"objects": [{"name": "P", "children": [{"name": "A", "persistent": true}]}]})",
         {"object \"P/A\"", "only root objects can be persistent"}},
        {"unknown component", unknownComponent.c_str(), {"object \"A\"", "unknown component type \"Nope\""}},
        {"unknown field",
         unknownField.c_str(),
         {"scenes/Bad.json: object \"A\", component Everything: unknown field \"sped\"", "speed"}},
        {"missing required reference",
         missingRequired.c_str(),
         {"component Needy, field \"speaker\": missing required field"}},
        {"required reference null",
         requiredNull.c_str(),
         {"field \"speaker\"", "required reference is not set"}},
        {"required array entry",
         requiredEntry.c_str(),
         {"field \"spots[1]\"", "required reference is not set"}},
        {"wrongly typed field",
         wrongType.c_str(),
         {"scenes/Bad.json: object \"A\", component Everything, field \"speed\": expected a number, got "
          "\"fast\""}},
        {"fraction for an integer", wrongInt.c_str(), {"field \"count\": expected an integer, got 2.5"}},
        {"integer overflow", overflow.c_str(), {"field \"small\"", "300 does not fit"}},
        {"integer far beyond its type",
         hugeInt.c_str(),
         {"field \"count\": 1e+300 does not fit this integer field (-2147483648 to 2147483647)"}},
        {"number beyond a float",
         hugeFloat.c_str(),
         {"component Everything, field \"speed\": 1e+39 does not fit this number field "
          "(-3.40282347e+38 to 3.40282347e+38)"}},
        {"vector beyond a float", hugeVector.c_str(), {"field \"offset.y\": -1e+39 does not fit"}},
        {"colour beyond a float", hugeColour.c_str(), {"field \"tint.a\": 4e+38 does not fit"}},
        {"array entry beyond a float", hugeInArray.c_str(), {"field \"points[1].z\": 3.5e+38 does not fit"}},
        {"call argument beyond a float",
         hugeArgument.c_str(),
         {"field \"onClick[0].arg.y\"", "does not fit"}},
        {"object position beyond a float",
         R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})",
         {"object \"A\": key \"position.x\": 1e+39 does not fit"}},
        {"settings number beyond a float",
         badAsset.c_str(),
         {"settings/Bad.json: asset TestSettings, field \"speed\": 1e+39 does not fit"},
         {{"settings/Bad.json", R"({"type": "TestSettings", "speed": 1e39})"}}},
        {"dangling reference", dangling.c_str(), {"field \"target\"", "\"#nope\" names no object"}},
        {"missing child", badChild.c_str(), {"field \"child\"", "object \"Plain\" has no child \"Missing\""}},
        {"reference without #",
         notARef.c_str(),
         {"field \"target\"", "expected a reference \"#id\", got \"plain\""}},
        {"object without the component",
         noComponent.c_str(),
         {"field \"speaker\"", "\"#plain\" (object \"Plain\") has no Speaker"}},
        {"object without the interface", noInterface.c_str(), {"field \"voice\"", "has no", "ISpeaker"}},
        {"range", range.c_str(), {"component Ranged, field \"speed\": 20 is above the maximum 10"}},
        {"vector range", vecRange.c_str(), {"field \"area.y\": -1 is below the minimum 0"}},
        {"non-empty", nonEmpty.c_str(), {"field \"list\": must not be empty"}},
        {"check", check.c_str(), {"component Ranged: high is below low"}},
        {"inherited rule",
         inheritedMin.c_str(),
         {"component Walker, field \"moveSpeed\"", "below the minimum 0"}},
        {"unknown enum",
         unknownEnum.c_str(),
         {"field \"mood\": expected one of Calm, Angry, Happy (Mood), got \"Furious\""}},
        {"enum in array", enumInArray.c_str(), {"field \"moods[1]\"", "got 2"}},
        {"path escaping the root",
         escape.c_str(),
         {"field \"settings\"", "\"../secret.json\"", "leaves the assets root"}},
        {"absolute path", absolute.c_str(), {"field \"settings\"", "not absolute"}},
        {"missing asset",
         missingAsset.c_str(),
         {"field \"settings\"", "settings/Missing.json: cannot read the file"}},
        {"asset of the wrong type",
         wrongAsset.c_str(),
         {"field \"settings\"", "expected an asset of type TestSettings",
          "is an asset of type OtherSettings"},
         {{"settings/Other.json", R"({"type": "OtherSettings"})"}}},
        {"template for an asset",
         templateAsAsset.c_str(),
         {"expected an asset of type TestSettings", "is a template"},
         {{"templates/NoCoin.json", kTemplateWithoutCoin}}},
        {"asset for a template",
         assetAsTemplate.c_str(),
         {"field \"coinTemplate\"", "is an asset of type OtherSettings, not a template"},
         {{"settings/Other.json", R"({"type": "OtherSettings"})"}}},
        {"template without the root component",
         typedTemplate.c_str(),
         {"field \"typedCoin\"", "expected a template with Coin", "templates/NoCoin.json"},
         {{"templates/NoCoin.json", kTemplateWithoutCoin}}},
        {"bad template behind a field",
         badTemplateField.c_str(),
         {"field \"coinTemplate\": templates/BadCoin.json: object \"Coin\", component Coin, field \"value\"",
          "expected an integer"},
         {{"templates/BadCoin.json",
           R"({"name": "Coin", "components": [{"type": "Coin", "value": "lots"}]})"}}},
        {"bad template instance",
         R"({"objects": [{"template": "templates/BadCoin.json", "name": "C1"}]})",
         {"templates/BadCoin.json (instance \"C1\" in scenes/Bad.json): object \"C1\", component Coin, field "
          "\"mesh\"",
          "names no object"},
         {{"templates/BadCoin.json",
           R"({"name": "Coin", "components": [{"type": "Coin", "mesh": "#gone"}]})"}}},
        {"bad override",
         R"({"objects": [{"template": "templates/Coin.json", "name": "C1", "overrides": {"Coin": {"value": true}}}]})",
         {"scenes/Bad.json: object \"C1\", component Coin, field \"value\": expected an integer, got true"},
         {{"templates/Coin.json", R"({"name": "Coin", "components": [{"type": "Coin"}]})"}}},
        {"override of a missing component",
         R"({"objects": [{"template": "templates/Coin.json", "overrides": {"Speaker": {}}}]})",
         {"object \"Coin\"", "has no component Speaker"},
         {{"templates/Coin.json", R"({"name": "Coin", "components": [{"type": "Coin"}]})"}}},
        {"template containing itself",
         R"({"objects": [{"template": "templates/Loop.json"}]})",
         {"contains an instance of itself"},
         {{"templates/Loop.json", R"({"name": "Loop", "children": [{"template": "templates/Loop.json"}]})"}}},
        {"bad settings file",
         badAsset.c_str(),
         {"field \"settings\": settings/Bad.json: asset TestSettings, field \"count\": -2 is below the "
          "minimum 0"},
         {{"settings/Bad.json", R"({"type": "TestSettings", "count": -2})"}}},
        {"unknown asset type",
         badAsset.c_str(),
         {"settings/Bad.json: unknown settings asset type \"Nope\""},
         {{"settings/Bad.json", R"({"type": "Nope"})"}}},
        {"scene reference in a settings file",
         badAsset.c_str(),
         {"settings/Bad.json", "cannot reference scene objects"},
         {{"settings/Bad.json",
           R"({"type": "ActionSettings", "actions": [{"target": "#a", "op": "SetActive", "arg": true}]})"}}},
        {"asset cycle",
         badAsset.c_str(),
         {"refers back to itself"},
         {{"settings/Bad.json", R"({"type": "ActionSettings", "nested": ["settings/Bad.json"]})"}}},
        {"record missing its reference",
         recordRef.c_str(),
         {"field \"places[1].transform\": missing required field"}},
        {"unknown operation",
         badCall.c_str(),
         {"field \"onClick[0].op\"", "Transform has no operation \"SetScale\"", "SetLocalScale"}},
        {"wrong argument",
         badCallArg.c_str(),
         {"field \"onClick[0].arg\": expected true or false, got \"yes\""}},
        {"operation without its target",
         callNoTarget.c_str(),
         {"field \"onClick[0]\"", "Transform.SetLocalScale needs a target"}},
        {"operation without its argument",
         callMissingArg.c_str(),
         {"GameObject.SetActive takes an argument (bool)"}},
        {"call target without the component",
         callNoComponent.c_str(),
         {"field \"onClick[0].target\"", "has no Clicker"}},
    };
}

class BadData : public AssetsTest
{
protected:
    // A fresh engine whose build holds a good scene, then the case's bad one.
    void LayOut(const BadCase& c)
    {
        // Files and engine are both replaced, so nothing loaded or cached for the previous case
        // can hide a fault in this one.
        files.clear();
        Reset();
        // The order matters: the check test addresses Good as index 0 and Bad as index 1.
        Build({"Good", "Bad"});
        files["scenes/Good.json"] =
            R"({"objects": [{"name": "Keeper", "components": [{"type": "Recorder"}]}]})";
        // For a null scene the file stays absent while the build still lists it, which is the
        // missing-file case.
        if (c.scene)
            files["scenes/Bad.json"] = c.scene;
        // Goes last, after the two scenes, and may add any path the bad scene refers to.
        for (const auto& [path, text] : c.extra)
            files[path] = text;
    }
};

TEST_F(BadData, StopsTheLoadWithOneMessageAndKeepsTheRunningScene)
{
    for (const BadCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        LayOut(c);
        // Without the good scene there would be nothing to compare with, so a failure here ends
        // the test.
        ASSERT_TRUE(engine->LoadSceneNow("Good"));
        // Lets Keeper reach its started state, which is checked again after the failed load.
        engine->Frame(0.02f);
        // These three readings are taken after the frame, so they describe a settled scene and any
        // later difference comes from the bad load.
        const size_t objects = scene().ObjectCount();
        const uint32_t live = liveness::LiveCount();
        const int errorsBefore = Log::Count(LogLevel::Error);

        EXPECT_FALSE(engine->LoadSceneNow("Bad"));
        // The error count is cumulative, so the difference is compared. It must be exactly one
        // before the last entry is read as the message for this case.
        ASSERT_EQ(Log::Count(LogLevel::Error), errorsBefore + 1);
        const std::string& message = capture.Entries().back().text;
        for (const std::string& part : c.expected)
            EXPECT_NE(message.find(part), std::string::npos)
                << "missing: " << part << "\nmessage: " << message;

        EXPECT_EQ(engine->ActiveSceneName(), "Good");
        EXPECT_EQ(scene().ObjectCount(), objects);
        // Catches objects that were built from the bad file and then kept alive, even if they had
        // not joined the scene and so did not show in the object count.
        EXPECT_EQ(liveness::LiveCount(), live) << "something of the bad file outlived the load";
        Recorder* keeper = Get<Recorder>("Keeper");
        ASSERT_TRUE(keeper);
        // A Keeper rebuilt from its file would not have started yet, so this tells the surviving
        // object from a fresh copy.
        EXPECT_TRUE(keeper->IsStarted());
        // One more frame shows that the kept scene can still run after the refusal.
        engine->Frame(0.02f);
    }
}

TEST_F(BadData, AMissingOrBadBuildListHasNoScenes)
{
    // The fixture starts with an empty map, so build.json does not exist; this gives zero scenes
    // and a logged reason.
    EXPECT_EQ(engine->Assets().SceneCount(), 0);
    EXPECT_TRUE(capture.Contains("build.json: cannot read the file"));
    EXPECT_FALSE(engine->LoadSceneNow(0));

    // A scene's name is its file name without folder and extension, so both paths give "A" and a
    // load by name would be ambiguous.
    files["build.json"] = R"({"scenes": ["scenes/A.json", "other/A.json"]})";
    // A new engine is needed because the first one has already read its build list.
    Reset();
    EXPECT_EQ(engine->Assets().SceneCount(), 0);
    EXPECT_NE(engine->Assets().BuildError().find("a second scene named \"A\""), std::string::npos);

    files["build.json"] = R"({"scenes": ["../A.json"]})";
    Reset();
    EXPECT_NE(engine->Assets().BuildError().find("leaves the assets root"), std::string::npos);

    files["build.json"] = R"({"scenes": ["scenes/Boot.json", "scenes/Level1.json"]})";
    Reset();
    EXPECT_EQ(engine->Assets().SceneCount(), 2);
    // Indices follow the order in the list and start at 0; a name not in it gives -1.
    EXPECT_EQ(engine->Assets().SceneIndexOf("Level1"), 1);
    EXPECT_EQ(engine->Assets().SceneName(0), "Boot");
    EXPECT_EQ(engine->Assets().SceneIndexOf("Nope"), -1);
}

TEST_F(BadData, InstantiateWithABadTemplateLogsAndGivesNull)
{
    files["templates/Bad.json"] = R"({"name": "Bad", "components": [{"type": "Coin", "value": "lots"}]})";
    std::string error;
    TemplateRef tpl = engine->Assets().LoadTemplate("templates/Bad.json", error);
    // The wrongly typed value is found only when an object is built from the template, so holding
    // a TemplateRef does not promise that Instantiate will succeed.
    ASSERT_TRUE(tpl); // parsing alone does not build it
    const size_t objects = scene().ObjectCount();
    EXPECT_EQ(Instantiate(scene(), tpl), nullptr);
    EXPECT_TRUE(capture.Contains("templates/Bad.json: object \"Bad\", component Coin, field \"value\""));
    // An object begun before the bad component was reached must not stay in the scene.
    EXPECT_EQ(scene().ObjectCount(), objects);
    // An empty reference also gives null, so callers have one result to test for both kinds of
    // failure.
    EXPECT_EQ(Instantiate(scene(), TemplateRef()), nullptr);
}
// The start-up check: the same refusal as a load, with nothing built or run.
TEST_F(BadData, ACheckRefusesWhatALoadWouldAndRunsNothing)
{
    std::vector<std::string> hooks;
    // Routes every Recorder hook into a local vector. The good scene holds a Recorder, so building
    // or waking it would leave a trace here.
    Recorder::log = &hooks;
    for (const BadCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        LayOut(c);
        std::string goodError;
        EXPECT_TRUE(engine->CheckScene(0, goodError)) << goodError;
        EXPECT_EQ(scene().ObjectCount(), 0u);
        // front() is evaluated only if the check fails, and then the vector has an element.
        EXPECT_TRUE(hooks.empty()) << hooks.front();

        const uint32_t live = liveness::LiveCount();
        std::string error;
        // Index 1 is the bad scene in the order LayOut lists them.
        EXPECT_FALSE(engine->CheckScene(1, error));
        EXPECT_EQ(scene().ObjectCount(), 0u);
        EXPECT_EQ(liveness::LiveCount(), live) << "something of the bad file outlived the check";
        // The same file is then really loaded, to compare the two refusals.
        EXPECT_FALSE(engine->LoadSceneNow("Bad"));
        // The whole text must match, not just fragments, so check and load have to report the same
        // fault in the same words.
        EXPECT_EQ(error, capture.Entries().back().text);
    }
    // The vector ends with this test while the pointer is static, so a later Recorder would
    // otherwise write to a destroyed vector.
    Recorder::log = nullptr;
}

// A load asked for during play that fails leaves the running scene and says why until a load
// succeeds, so the app can show it rather than play on a scene the player did not ask for.
TEST_F(BadData, AFailedLoadInPlayIsKeptUntilALoadSucceeds)
{
    Build({"Good", "Bad"});
    files["scenes/Good.json"] = R"({"objects": [{"name": "Keeper"}]})";
    // The fault is an unknown object key, found only once the file is read, so the request itself
    // can still be accepted.
    files["scenes/Bad.json"] = R"({"objects": [{"name": "Broken", "colour": 1}]})";
    ASSERT_TRUE(engine->LoadSceneNow("Good"));
    EXPECT_EQ(engine->LoadFailure(), "");

    // LoadScene only queues the load and returns true because the name is in the build; the
    // outcome is known after the next frame.
    EXPECT_TRUE(engine->LoadScene("Bad"));
    EXPECT_EQ(engine->LoadFailure(), "") << "nothing failed yet: the load comes at the end of the frame";
    engine->Frame(0.02f);
    EXPECT_NE(engine->LoadFailure().find("scenes/Bad.json"), std::string::npos) << engine->LoadFailure();
    EXPECT_EQ(engine->ActiveSceneName(), "Good");

    // An index or name outside the build is refused at once, without waiting for a frame, and its
    // reason replaces the previous one.
    EXPECT_FALSE(engine->LoadScene(7));
    EXPECT_NE(engine->LoadFailure().find("build index 7"), std::string::npos) << engine->LoadFailure();
    EXPECT_FALSE(engine->LoadScene("Nowhere"));
    EXPECT_NE(engine->LoadFailure().find("\"Nowhere\""), std::string::npos) << engine->LoadFailure();

    // The cycle ends with a load that works: once the frame has carried it out, the failure text
    // is empty again.
    EXPECT_TRUE(engine->LoadScene("Good"));
    engine->Frame(0.02f);
    EXPECT_EQ(engine->LoadFailure(), "");
}

TEST_F(BadData, ObjectsNestUpTo256LevelsThroughTemplates)
{
    // 99 levels in T0 and 99 in T1, then T2's: an instance's root stands where the file before
    // places it, so 58 more make 256.
    files["templates/T0.json"] = NestedChildren(99, R"({"template": "templates/T1.json"})");
    files["templates/T1.json"] = NestedChildren(99, R"({"template": "templates/T2.json"})");
    Build({"Main"});
    files["scenes/Main.json"] = R"({"objects": [{"template": "templates/T0.json"}]})";
    // 99 + 99 + 58 = 256 is the last depth allowed, and 59 makes 257. Testing both sides pins the
    // limit exactly.
    for (int last : {58, 59})
    {
        // Bottom is itself a level, so last - 1 parents plus Bottom make `last` levels.
        files["templates/T2.json"] = NestedChildren(last - 1, R"({"name": "Bottom"})");
        // A fresh engine makes sure that T2 is read with its new text on the second pass.
        Reset();
        EXPECT_EQ(engine->LoadSceneNow("Main"), last == 58) << last;
        // Finding Bottom shows that the deepest object was really built and not silently cut off.
        if (last == 58)
            ASSERT_TRUE(Find("Bottom"));
        else
            EXPECT_TRUE(capture.Contains("objects nest deeper than 256 levels"));
    }
}

// Each file of a chain loads (or proves) the next from inside its own load: 50,000 of them
// would end the stack long before the chain.
TEST_F(BadData, LongChainsOfFilesNamingFilesEndInAMessage)
{
    constexpr int n = 50000;
    // Writes two separate chains, settings files linked by `next` and templates linked by a
    // component's coinTemplate, since each kind is loaded by its own route and both must stop.
    for (int i = 0; i < n; ++i)
    {
        const std::string next = std::to_string(i + 1);
        files["settings/S" + std::to_string(i) + ".json"] =
            R"({"type": "ActionSettings", "next": "settings/S)" + next + R"(.json"})";
        files["templates/C" + std::to_string(i) + ".json"] =
            R"({"name": "C", "components": [{"type": "Everything", "coinTemplate": "templates/C)" + next +
            R"(.json"}]})";
    }
    // Both chains end in a valid file, so nothing but their length can make the loads fail.
    files["settings/S" + std::to_string(n) + ".json"] = R"({"type": "ActionSettings"})";
    files["templates/C" + std::to_string(n) + ".json"] = R"({"name": "C"})";
    const std::string tooLong = "more than 32 settings and template files name each other in a chain";

    std::string error;
    EXPECT_FALSE(engine->Assets().LoadAsset("settings/S0.json", error));
    // S0 to S31 are the 32 files allowed, so the 33rd, S32, is the one refused.
    EXPECT_NE(error.find("settings/S32.json: " + tooLong), std::string::npos) << error.substr(0, 2000);
    // rfind with position 0 matches only at the very start, so this is a starts-with test: the
    // message opens with the outermost file and works inwards.
    EXPECT_EQ(error.rfind("settings/S0.json: asset ActionSettings, field \"next\": settings/S1.json", 0), 0u)
        << error.substr(0, 2000);

    // The template chain is entered from a scene field, so the limit is also tried where a scene
    // load leads into it.
    Build({"Main"});
    files["scenes/Main.json"] =
        WithComponent(R"({"type": "Everything", "coinTemplate": "templates/C0.json"})");
    EXPECT_FALSE(engine->LoadSceneNow("Main"));
    const std::string& message = capture.Entries().back().text;
    // As with the settings, the message starts at the place the reader can edit first, the scene's
    // own field. Output is cut to 2000 characters because it carries a step for each file on the
    // way.
    EXPECT_EQ(
        message.rfind("scenes/Main.json: object \"A\", component Everything, field \"coinTemplate\"", 0), 0u)
        << message.substr(0, 2000);
    EXPECT_NE(message.find("templates/C32.json: " + tooLong), std::string::npos) << message.substr(0, 2000);
    // No scene was loaded before this one, so a refused load must leave the count at zero.
    EXPECT_EQ(scene().ObjectCount(), 0u);
}
} // namespace
} // namespace assets_test
