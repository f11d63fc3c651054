// The spawner, the visitor's components and the coin as data files give them, and the design-time
// rules that refuse a file at load.
#include "VisitorFixture.hpp"

#include "economy/Coin.hpp"
#include "visitors/VisitorLegsTrigger.hpp"

namespace visitors_test
{
namespace
{
// Loads a small park from texts held in memory and checks that their values reach the components,
// or that one bad value stops the load. The scene names the visitor template, which names the coin
// template, so loading the scene alone checks all three. Load restores the texts, alters at most
// one, reinstalls the reader and returns the error. The test cases edit these texts by exact
// match, so a change in wording or spacing here has to be repeated there.
const std::string kVisitor = R"({"id": "Clone", "children": [{"id": "Visitor", "components": [
    {"type": "NavMeshAgent"}, {"type": "Animator", "controller": "animators/Visitor.json"},
    {"type": "CharacterMovement"}, {"type": "VisitorAnimation"},
    {"type": "VisitorEmotion", "animatorEmoji": "#Mood", "minTimeAngry": 2, "maxTimeAngry": 3},
    {"type": "VisitorController", "settingsCharacter": "settings/SettingsVisitor.json", "countJump": 2,
     "skins": ["#Skin"], "coinTemplate": "templates/TestCoin.json"}],
  "children": [{"id": "Skin"}, {"id": "Mood", "components": [{"type": "Animator"}]},
               {"id": "Feet", "components": [{"type": "VisitorLegsTrigger", "visitorController": "#Visitor"}]}]}]})";
const std::string kCoin = R"({"id": "Clone", "children": [{"id": "Coin", "components": [
    {"type": "Rigidbody"}, {"type": "SphereCollider"},
    {"type": "Coin", "countPrice": 2, "durationAnim": 0.6, "jumpPower": 1, "minMaxRadius": [0.5, 2]}]}]})";
const std::string kScene = R"({"objects": [
    {"id": "spawn", "position": [0, 0, -6]}, {"id": "exit", "position": [4, 0, -6]},
    {"id": "q0", "position": [0, 0, 1]}, {"id": "q1", "position": [0, 0, 2]},
    {"id": "level", "components": [{"type": "VisitorCreator", "trampolines": [], "spawnPosition": "#spawn",
        "exitPosition": "#exit", "visitorTemplate": "templates/TestVisitor.json",
        "pointsQueue": [{"transform": "#q0"}, {"transform": "#q1"}]}]}]})";

class VisitorDataTest : public VisitorTest
{
protected:
    // Load asks for scene 0, and this list is what makes that the park scene.
    VisitorDataTest() { files["build.json"] = R"({"scenes": ["scenes/Park.json"]})"; }

    // The load error, or "" when the scene loads; `from` is replaced by `to` in the file named.
    std::string Load(const std::string& file = "", const std::string& from = "", const std::string& to = "")
    {
        // All three are written afresh on every call, so an alteration made for one case cannot
        // leak into the next.
        files["templates/TestVisitor.json"] = kVisitor;
        files["templates/TestCoin.json"] = kCoin;
        files["scenes/Park.json"] = kScene;
        if (!file.empty())
        {
            std::string& text = files[file];
            // Only the first match is replaced. A missing one fails the test, since the unaltered
            // file would otherwise be loaded as if it were the bad one.
            const size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos)
                text.replace(at, from.size(), to);
        }
        // Must follow the edits and come before the load: reinstalling the reader drops the
        // templates cached by the previous call.
        ReadFiles();
        if (engine.LoadSceneNow(0))
            return "";
        // The newest log entry is taken as the reason. The placeholder keeps a failure that logged
        // nothing apart from "", which means success.
        return log.Entries().empty() ? "(no message)" : log.Entries().back().text;
    }
};

TEST_F(VisitorDataTest, AllFieldsComeFromTheFiles)
{
    EXPECT_EQ(engine.Assets().Types().Verify(), "");
    ASSERT_EQ(Load(), "");
    VisitorCreator* creator = scene().FindObjectOfType<VisitorCreator>();
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(creator->pointsQueue.size(), 2u);
    // Long enough for the first spawn and too short for a second.
    Frames(51);
    ASSERT_EQ(creator->visitors.size(), 1u);
    auto* v = dynamic_cast<VisitorController*>(creator->visitors[0]->visitor.Get());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->countJump, 2);
    // The settings file is not among the texts in memory, so this 3 comes from the real assets.
    EXPECT_FLOAT_EQ(v->characterMovement->SettingsCharacter()->Speed(), 3);
    EXPECT_EQ(v->visitorEmotion->minTimeAngry, 2);
    // The "#Visitor" reference in the template has to resolve to the controller of this very
    // clone.
    EXPECT_EQ(
        v->transform().Find("Feet")->gameObject().GetComponent<VisitorLegsTrigger>()->visitorController.Get(),
        v);
    GameObject* coin = Instantiate(scene(), v->coinTemplate);
    ASSERT_NE(coin, nullptr);
    Coin* c = coin->GetComponentInChildren<Coin>();
    EXPECT_EQ(c->countPrice, 2);
    EXPECT_EQ(c->minMaxRadius, Vec2(0.5f, 2));
}

TEST_F(VisitorDataTest, DesignTimeRulesRefuseTheFile)
{
    struct Case
    {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    };
    // Each case makes one change to a file that otherwise loads. The radius is refused for its
    // range in [0.5, 31] and [-1, 2], but for its order in [3, 2]. Likewise 1.5 is a fine time by
    // itself and fails only against the minimum of 2.
    const Case cases[] = {
        {"templates/TestVisitor.json", R"("countJump": 2)", R"("countJump": 0)", "countJump"},
        {"templates/TestVisitor.json", R"(["#Skin"])", "[]", "skins"},
        {"templates/TestVisitor.json", R"("minTimeAngry": 2)", R"("minTimeAngry": 0)",
         "minTimeAngry must be above 0"},
        {"templates/TestVisitor.json", R"("maxTimeAngry": 3)", R"("maxTimeAngry": 1.5)",
         "maxTimeAngry must not be below minTimeAngry"},
        {"templates/TestCoin.json", "[0.5, 2]", "[0.5, 31]", "minMaxRadius"},
        {"templates/TestCoin.json", "[0.5, 2]", "[-1, 2]", "minMaxRadius"},
        {"templates/TestCoin.json", "[0.5, 2]", "[3, 2]", "minMaxRadius must be (minimum, maximum)"},
        {"scenes/Park.json", R"([{"transform": "#q0"}, {"transform": "#q1"}])", "[]", "pointsQueue"},
        {"scenes/Park.json", R"("spawnPosition": "#spawn",)", "", "spawnPosition"},
        {"scenes/Park.json", R"("spawnPosition": "#spawn",)",
         R"("spawnPosition": "#spawn", "spawnInterval": -1,)", "spawnInterval"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.to);
        const std::string error = Load(k.file, k.from, k.to);
        // A file that loads after all gives "", which contains no message, so wrongly accepting it
        // fails here too.
        EXPECT_NE(error.find(k.message), std::string::npos) << error;
    }
}
} // namespace
} // namespace visitors_test
