// Bad data files: each stops the load with one message naming what is wrong, and leaves the
// running scene as it was.
#include "AssetsFixture.hpp"

namespace assets_test
{
namespace
{
struct BadCase
{
    const char* name;
    const char* scene; // scenes/Bad.json; null for no file at all
    std::vector<std::string> expected;
    std::map<std::string, std::string> extra = {};
};

// An object "A" holding one component, and a few plain objects to point at.
std::string WithComponent(const std::string& component)
{
    return R"({"objects": [{"id": "plain", "name": "Plain"},
        {"id": "talker", "name": "Talker", "components": [{"type": "Speaker"}]},
        {"id": "a", "name": "A", "components": [)" +
           component + "]}]}";
}

const std::string kTemplateWithoutCoin = R"({"name": "NoCoin", "components": [{"type": "Speaker"}]})";

std::vector<BadCase> Cases()
{
    static const std::string unknownComponent = WithComponent(R"({"type": "Nope"})");
    static const std::string unknownField = WithComponent(R"({"type": "Everything", "sped": 3})");
    static const std::string missingRequired = WithComponent(R"({"type": "Needy", "spots": []})");
    static const std::string requiredNull =
        WithComponent(R"({"type": "Needy", "speaker": null, "spots": []})");
    static const std::string requiredEntry =
        WithComponent(R"({"type": "Needy", "speaker": "#talker", "spots": ["#plain", null]})");
    static const std::string wrongType = WithComponent(R"({"type": "Everything", "speed": "fast"})");
    static const std::string wrongInt = WithComponent(R"({"type": "Everything", "count": 2.5})");
    static const std::string overflow = WithComponent(R"({"type": "Everything", "small": 300})");
    static const std::string dangling = WithComponent(R"({"type": "Everything", "target": "#nope"})");
    static const std::string badChild = WithComponent(R"({"type": "Everything", "child": "#plain/Missing"})");
    static const std::string notARef = WithComponent(R"({"type": "Everything", "target": "plain"})");
    static const std::string noComponent = WithComponent(R"({"type": "Everything", "speaker": "#plain"})");
    static const std::string noInterface = WithComponent(R"({"type": "Everything", "voice": "#plain"})");
    static const std::string range = WithComponent(R"({"type": "Ranged", "speed": 20})");
    static const std::string vecRange = WithComponent(R"({"type": "Ranged", "area": [1, -1]})");
    static const std::string nonEmpty = WithComponent(R"({"type": "Ranged", "list": []})");
    static const std::string check = WithComponent(R"({"type": "Ranged", "low": 5, "high": 1})");
    static const std::string inheritedMin = WithComponent(R"({"type": "Walker", "moveSpeed": -1})");
    static const std::string unknownEnum = WithComponent(R"({"type": "Everything", "mood": "Furious"})");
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
    static const std::string badAsset =
        WithComponent(R"({"type": "Everything", "settings": "settings/Bad.json"})");
    static const std::string recordRef =
        WithComponent(R"({"type": "Everything", "places": [{"transform": "#plain"}, {"isBusy": true}]})");
    static const std::string badCall = WithComponent(
        R"({"type": "Clicker", "onClick": [{"target": "#plain", "component": "Transform", "op": "SetScale", "arg": [1, 1, 1]}]})");
    static const std::string badCallArg = WithComponent(
        R"({"type": "Clicker", "onClick": [{"target": "#plain", "op": "SetActive", "arg": "yes"}]})");
    static const std::string callNoTarget = WithComponent(
        R"({"type": "Clicker", "onClick": [{"component": "Transform", "op": "SetLocalScale", "arg": [1, 1, 1]}]})");
    static const std::string callMissingArg =
        WithComponent(R"({"type": "Clicker", "onClick": [{"target": "#plain", "op": "SetActive"}]})");
    static const std::string callNoComponent = WithComponent(
        R"({"type": "Clicker", "onClick": [{"target": "#plain", "component": "Clicker", "op": "Note", "arg": "x"}]})");

    return {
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
};

TEST_F(BadData, StopsTheLoadWithOneMessageAndKeepsTheRunningScene)
{
    for (const BadCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        files.clear();
        Reset();
        Build({"Good", "Bad"});
        files["scenes/Good.json"] =
            R"({"objects": [{"name": "Keeper", "components": [{"type": "Recorder"}]}]})";
        if (c.scene)
            files["scenes/Bad.json"] = c.scene;
        for (const auto& [path, text] : c.extra)
            files[path] = text;
        ASSERT_TRUE(engine->LoadSceneNow("Good"));
        engine->Frame(0.02f);
        const size_t objects = scene().ObjectCount();
        const uint32_t live = liveness::LiveCount();
        const int errorsBefore = Log::Count(LogLevel::Error);

        EXPECT_FALSE(engine->LoadSceneNow("Bad"));
        ASSERT_EQ(Log::Count(LogLevel::Error), errorsBefore + 1);
        const std::string& message = capture.Entries().back().text;
        for (const std::string& part : c.expected)
            EXPECT_NE(message.find(part), std::string::npos)
                << "missing: " << part << "\nmessage: " << message;

        EXPECT_EQ(engine->ActiveSceneName(), "Good");
        EXPECT_EQ(scene().ObjectCount(), objects);
        EXPECT_EQ(liveness::LiveCount(), live) << "something of the bad file outlived the load";
        Recorder* keeper = Get<Recorder>("Keeper");
        ASSERT_TRUE(keeper);
        EXPECT_TRUE(keeper->IsStarted());
        engine->Frame(0.02f);
    }
}

TEST_F(BadData, AMissingOrBadBuildListHasNoScenes)
{
    EXPECT_EQ(engine->Assets().SceneCount(), 0);
    EXPECT_TRUE(capture.Contains("build.json: cannot read the file"));
    EXPECT_FALSE(engine->LoadSceneNow(0));

    files["build.json"] = R"({"scenes": ["scenes/A.json", "other/A.json"]})";
    Reset();
    EXPECT_EQ(engine->Assets().SceneCount(), 0);
    EXPECT_NE(engine->Assets().BuildError().find("a second scene named \"A\""), std::string::npos);

    files["build.json"] = R"({"scenes": ["../A.json"]})";
    Reset();
    EXPECT_NE(engine->Assets().BuildError().find("leaves the assets root"), std::string::npos);

    files["build.json"] = R"({"scenes": ["scenes/Boot.json", "scenes/Level1.json"]})";
    Reset();
    EXPECT_EQ(engine->Assets().SceneCount(), 2);
    EXPECT_EQ(engine->Assets().SceneIndexOf("Level1"), 1);
    EXPECT_EQ(engine->Assets().SceneName(0), "Boot");
    EXPECT_EQ(engine->Assets().SceneIndexOf("Nope"), -1);
}

TEST_F(BadData, InstantiateWithABadTemplateLogsAndGivesNull)
{
    files["templates/Bad.json"] = R"({"name": "Bad", "components": [{"type": "Coin", "value": "lots"}]})";
    std::string error;
    TemplateRef tpl = engine->Assets().LoadTemplate("templates/Bad.json", error);
    ASSERT_TRUE(tpl); // parsing alone does not build it
    const size_t objects = scene().ObjectCount();
    EXPECT_EQ(Instantiate(scene(), tpl), nullptr);
    EXPECT_TRUE(capture.Contains("templates/Bad.json: object \"Bad\", component Coin, field \"value\""));
    EXPECT_EQ(scene().ObjectCount(), objects);
    EXPECT_EQ(Instantiate(scene(), TemplateRef()), nullptr);
}
} // namespace
} // namespace assets_test
