// The character types in data files: a whole player loads and is wired, and the invariants the
// characters rely on refuse a bad file at load instead of failing in play.
#include "CharacterFixture.hpp"

#include "characters/CharacterTypes.hpp"
#include "characters/CoinTrigger.hpp"
#include "characters/DustController.hpp"
#include "characters/PlayerController.hpp"
#include "characters/PlayerInflateController.hpp"
#include "characters/PlayerMovement.hpp"
#include "flow/CameraController.hpp"
#include "platform/ui/Joystick.hpp"

#include <map>

namespace characters_test
{
namespace
{
// Pieces of the player scene a case may replace.
struct Parts
{
    // The settings are a whole object, stored as a file of their own. The other pieces are bare
    // field lists without outer braces, to be spliced into a component.
    std::string settings = R"({"type": "SettingsCharacter", "speed": 4, "speedTurn": 10, "currentSpeed": 4})";
    std::string inflate = R"("capacity": 8, "durationInflate": 0.3, "skinnedMeshRenderer": "#body",
        "blendShapeInflates": [{"index": 0}, {"index": 1}, {"index": 2}, {"index": 3, "count": 20}])";
    std::string player = R"("settingsCharacter": "settings/Player.json", "joystick": "#stick",
        "cameraController": "#cam")";
    std::string dust =
        R"("dustTemplate": "templates/Dust.json", "skinnedMeshRenderer": "#body", "indexLeg": 3)";
};

// Each piece is put right after the comma that follows a component's type, so it must hold at
// least one field and must not end in a comma, or the JSON breaks. The ids stick, cam, body and
// player are the targets of the "#" references here and in Parts; rename them together.
std::string PlayerScene(const Parts& p)
{
    return R"({"objects": [
        {"id": "canvas", "components": [{"type": "Canvas"}],
         "children": [{"id": "stick", "components": [{"type": "Joystick"}]}]},
        {"id": "cam", "components": [{"type": "FollowCamera"}, {"type": "CameraController"}]},
        {"id": "player", "components": [
            {"type": "Rigidbody", "useGravity": false},
            {"type": "PlayerMovement"},
            {"type": "Animator", "controller": "animators/Character.json"},
            {"type": "CharacterAnimation"},
            {"type": "PlayerInflateController", )" +
           p.inflate + R"(},
            {"type": "PlayerController", )" +
           p.player + R"(}],
         "children": [
            {"id": "body", "components": [{"type": "SkinnedMeshRenderer", "mesh": "character"}]},
            {"id": "feet", "components": [{"type": "SphereCollider", "isTrigger": true},
                                          {"type": "DustController", )" +
           p.dust + R"(}]},
            {"id": "coins", "components": [{"type": "SphereCollider", "isTrigger": true},
                                           {"type": "CoinTrigger", "player": "#player"}]}]},
        {"id": "floor", "components": [{"type": "BoxCollider"}, {"type": "Floor"}]}]})";
}

// Builds a player scene as text, loads it through the engine's own asset path and looks at the
// objects or at the logged error. The types have to be registered before the first load, which the
// constructor does.
class CharacterData : public CharacterTest
{
protected:
    CharacterData()
    {
        Registry& types = engine.Assets().Types();
        RegisterCharacterTypes(types);
        // Only so the scene can hold one; its own fields belong to the level flow.
        types.AddComponent<CameraController>("CameraController");
        files["build.json"] = R"({"scenes": ["scenes/Player.json"]})";
        files["templates/Dust.json"] = R"({"name": "Dust", "components": [{"type": "ParticleSystem"}]})";
    }

    // Loads the player scene made of `parts`: "" when it loads, else the one error message.
    std::string Load(const Parts& parts)
    {
        files["settings/Player.json"] = parts.settings;
        files["scenes/Player.json"] = PlayerScene(parts);
        engine.Assets().SetFileReader(reader());
        if (engine.LoadSceneNow("Player"))
            return "";
        // The newest log entry is taken as the reason. A load that fails without logging gives "no
        // message", so that it is not mistaken for success, which is the empty string.
        return log.Entries().empty() ? "no message" : log.Entries().back().text;
    }
    // The same reader again: setting it drops the caches, so each load reads the files anew.
    FileReader reader()
    {
        // Paths found in files come from memory and the others from the source assets on disk. The
        // animator controller, for example, is not stored by these tests and is read from there.
        return AssetDatabase::MemoryReader(files, AssetDatabase::DiskReader(TP_SOURCE_ASSETS));
    }
    template <class T>
    T* Get(const char* name)
    {
        // Null both when no object has the name and when it lacks the component, so a test can
        // check the pointer before using it.
        GameObject* o = scene().Find(name);
        return o ? o->GetComponent<T>() : nullptr;
    }

    std::map<std::string, std::string> files;
};

TEST_F(CharacterData, AWholePlayerLoadsWiredAndRuns)
{
    EXPECT_EQ(engine.Assets().Types().Verify(), "");
    ASSERT_EQ(Load({}), "");
    auto* player = Get<PlayerController>("player");
    auto* inflate = Get<PlayerInflateController>("player");
    ASSERT_TRUE(player && inflate);
    EXPECT_EQ(player->settingsCharacter->Speed(), 4);
    EXPECT_EQ(player->settingsCharacter->SpeedTurn(), 10);
    // The scene gives PlayerMovement no settings of its own, so this pointer shows that the
    // controller passed them on. The inflate controller's reference to the player is not in the
    // scene either.
    EXPECT_EQ(player->playerMovement->SettingsCharacter(), player->settingsCharacter);
    EXPECT_EQ(player->joystick.Get(), Get<Joystick>("stick"));
    EXPECT_EQ(player->cameraController.Get(), Get<CameraController>("cam"));
    EXPECT_EQ(inflate->characterController.Get(), player);
    ASSERT_EQ(inflate->blendShapeInflates.size(), 4u);
    EXPECT_EQ(inflate->blendShapeInflates[3].index, 3);
    EXPECT_EQ(inflate->blendShapeInflates[3].count, 20);
    // Of the four shapes only the last starts with air, 20 out of 100, so the total is 20 / 400 =
    // 0.05.
    EXPECT_FLOAT_EQ(inflate->GetTotalPrecent(), 0.05f);
    EXPECT_EQ(Get<CoinTrigger>("coins")->player.Get(), player);
    auto* dust = Get<DustController>("feet");
    EXPECT_EQ(dust->indexLeg, 3);

    Frames(1);
    // The particle slots are looked at only after a frame has run. The player itself stays
    // inactive, since nothing has switched it on.
    for (const auto& slot : dust->particles)
        EXPECT_TRUE(slot);
    EXPECT_FALSE(player->IsActive());
}

TEST_F(CharacterData, BrokenInvariantsRefuseTheFile)
{
    struct Case
    {
        const char* what;
        Parts parts;
        // Fragments that must all occur in the one message; the wording between them is left open.
        std::vector<std::string> expected;
    };
    // Starts from the pieces that load and lets the edit replace one, so a refusal can be traced
    // to that piece alone.
    auto with = [](auto edit)
    {
        Parts p;
        edit(p);
        return p;
    };
    // An empty list and a missing one are expected to give the same message, so leaving the shapes
    // out is no way around the rule.
    const Case cases[] = {
        {"no blend shapes",
         with([](Parts& p)
              { p.inflate = R"("capacity": 8, "skinnedMeshRenderer": "#body", "blendShapeInflates": [])"; }),
         {"PlayerInflateController", "blendShapeInflates", "must not be empty"}},
        {"blend shapes left out",
         with([](Parts& p) { p.inflate = R"("capacity": 8, "skinnedMeshRenderer": "#body")"; }),
         {"PlayerInflateController", "blendShapeInflates", "must not be empty"}},
        {"capacity 0",
         with(
             [](Parts& p) {
                 // The bound is exclusive: 0 itself is refused. For speed, further down, 0 is the
                 // minimum and only values below it fail.
                 p.inflate =
                     R"("capacity": 0, "skinnedMeshRenderer": "#body", "blendShapeInflates": [{"index": 0}])";
             }),
         {"PlayerInflateController", "capacity must be above 0"}},
        {"an overfull shape",
         with(
             [](Parts& p)
             {
                 // 120 is above the limit of 100, and the expected text includes the position in
                 // the list, [0], so that the faulty entry can be found in a longer one.
                 p.inflate =
                     R"("capacity": 8, "skinnedMeshRenderer": "#body", "blendShapeInflates": [{"index": 0, "count": 120}])";
             }),
         {"blendShapeInflates[0].count", "above the maximum 100"}},
        {"no mesh",
         with([](Parts& p) { p.inflate = R"("capacity": 8, "blendShapeInflates": [{"index": 0}])"; }),
         {"skinnedMeshRenderer", "missing required field"}},
        {"no settings",
         with([](Parts& p) { p.player = R"("joystick": "#stick", "cameraController": "#cam")"; }),
         {"PlayerController", "settingsCharacter", "missing required field"}},
        {"no joystick",
         with([](Parts& p)
              { p.player = R"("settingsCharacter": "settings/Player.json", "cameraController": "#cam")"; }),
         {"PlayerController", "joystick", "missing required field"}},
        {"a negative speed",
         with([](Parts& p) { p.settings = R"({"type": "SettingsCharacter", "speed": -1})"; }),
         {"settings/Player.json", "speed", "below the minimum 0"}},
        {"no dust template",
         with([](Parts& p) { p.dust = R"("skinnedMeshRenderer": "#body")"; }),
         {"DustController", "dustTemplate", "missing required field"}},
        {"a dust template without particles",
         with([](Parts& p)
              { p.dust = R"("dustTemplate": "templates/Plain.json", "skinnedMeshRenderer": "#body")"; }),
         {"DustController", "dustTemplate"}},
    };
    // This template exists and is valid but has no ParticleSystem, so the last case fails on what
    // the template contains and not on a file that cannot be found.
    files["templates/Plain.json"] = R"({"name": "Plain"})";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string message = Load(c.parts);
        // An empty message means the broken file loaded, and searching it for the fragments would
        // tell nothing more.
        ASSERT_NE(message, "");
        for (const std::string& part : c.expected)
            EXPECT_NE(message.find(part), std::string::npos)
                << "missing: " << part << "\nmessage: " << message;
        // A refused scene must leave nothing behind, not even the objects whose own data was in
        // order, such as the canvas or the floor.
        EXPECT_EQ(scene().ObjectCount(), 0u);
    }
}
} // namespace
} // namespace characters_test
