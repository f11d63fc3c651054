// Controller files through the data-file facility: shared loads, scene fields, bad files with
// their messages, and the game's own controllers under assets/animators/.
#include "AnimationFixture.hpp"

#include "platform/ui/CanvasGroup.hpp"

#include <algorithm>
#include <vector>

namespace animation_test
{
namespace
{
// Loads animator controllers from JSON and checks what animators do with them, or what message a
// faulty file gives. One group puts small files into the fixture's `files` map and loads them,
// alone or through a scene. The faulty files form a table: With() assembles most of the JSON,
// BadCases() pairs each file with part of its message, and one parameterised test runs once per
// entry. The last group builds a bare hierarchy, attaches a controller from the real assets folder
// and steps the engine in 0.02 s frames. Its expected frame counts follow from that step, so a new
// step or new timings in those assets change them.
class ControllerFiles : public AnimationTest
{
};

// "Still" has no clip and is left on the first frame: "on" defaults to true, and the default level
// of 0.5 is above the threshold of 0.25. The transition gives no duration, so the test below
// expects "Swing" after one frame. The curve rises from 0 to 1 in one second, so x reads directly
// as clip time.
const char* kSwing = R"({"type": "AnimatorController",
    "parameters": [{"name": "on", "type": "Bool", "default": true}, {"name": "level", "type": "Float", "default": 0.5}],
    "clips": [{"name": "Swing", "loop": true,
               "curves": [{"path": "Arm", "property": "localPosition.x", "keys": [[0, 0], [1, 1]]}]}],
    "states": [{"name": "Still"}, {"name": "Swing", "clip": "Swing"}],
    "transitions": [{"from": "Still", "to": "Swing", "conditions": [
        {"parameter": "on", "mode": "True"}, {"parameter": "level", "mode": "Greater", "threshold": 0.25}]}]})";

TEST_F(ControllerFiles, EveryTypeTheFieldsNameIsRegistered)
{
    EXPECT_EQ(engine.Assets().Types().Verify(), "");
    // EXPECT rather than ASSERT lets the loop go on after a miss, so one run lists every absent
    // name.
    for (const char* type :
         {"Animator", "AnimatorController", "MeshRenderer", "SkinnedMeshRenderer", "ParticleSystem"})
        EXPECT_TRUE(engine.Assets().Types().Find(type)) << type;
}

TEST_F(ControllerFiles, ASceneSharesOneLoadOfAController)
{
    // All three files must be in place before LoadSceneNow: the scene is reached through
    // build.json, and the controller through the scene.
    files["build.json"] = R"({"scenes": ["scenes/Main.json"]})";
    files["animators/Swing.json"] = kSwing;
    files["scenes/Main.json"] = R"({"objects": [
        {"name": "A", "components": [{"type": "Animator", "controller": "animators/Swing.json", "speed": 2}],
         "children": [{"name": "Arm"}]},
        {"name": "B", "components": [{"type": "Animator", "controller": "animators/Swing.json"}]}]})";
    // ASSERT stops the test here, since the lines below dereference what Find returns.
    ASSERT_TRUE(engine.LoadSceneNow("Main")) << log.Entries().back().text;
    Animator* a = scene().Find("A")->GetComponent<Animator>();
    Animator* b = scene().Find("B")->GetComponent<Animator>();
    ASSERT_TRUE(a && b);
    // Compares identity, not content: both components hold the very same controller. What differs
    // per object, such as A's speed of 2, therefore has to live in the Animator.
    EXPECT_EQ(a->Controller(), b->Controller());
    // The JSON gives the controller no name of its own; the expected one is the file name without
    // folder and extension.
    EXPECT_EQ(a->Controller()->Name(), "Swing");
    EXPECT_FLOAT_EQ(a->Speed(), 2.0f);
    EXPECT_TRUE(a->GetBool(Animator::StringToHash("on"))); // defaults from the file
    EXPECT_FLOAT_EQ(a->GetFloat(Animator::StringToHash("level")), 0.5f);

    Frames(1); // both conditions hold from the start
    EXPECT_TRUE(InState(*a, "Swing"));
    Frames(10); // 0.2 s at speed 2
    // Ten frames of 0.02 s at speed 2 make 0.4 s of clip time, hence x = 0.4. The frame that
    // entered "Swing" adds nothing, or this would read 0.44. Only A has an "Arm", so the search by
    // name is unambiguous.
    EXPECT_NEAR(scene().Find("Arm")->transform().LocalPosition().x, 0.4f, 1e-4f);
    EXPECT_EQ(Warnings(), 1); // B has no "Arm"
}

// One faulty file. It should hold a single mistake, or another error may be reported in place of
// the expected one.
struct BadCase
{
    // Becomes the end of the test's name, so it must be unique in the table and made of letters
    // and digits.
    const char* name;
    std::string file;
    // Matched as a substring, so it can leave out whatever else the message says.
    const char* expected;
};

// Splices JSON text unchecked: `states` and `transitions` must be whole arrays, and `extra` must
// be empty or begin with a comma, because it lands just before the closing brace. There is one
// parameter of each kind, so that a condition can name a real parameter and still use the wrong
// mode.
std::string With(const std::string& states, const std::string& transitions, const std::string& extra = "")
{
    return R"({"type": "AnimatorController",
        "parameters": [{"name": "isRun", "type": "Bool"}, {"name": "inflated", "type": "Float"},
                       {"name": "Hit", "type": "Trigger"}],
        "states": )" +
           states + R"(, "transitions": )" + transitions + extra + "}";
}
const std::string kStates = R"([{"name": "Idle"}, {"name": "Run"}])";

// Cases about something other than missing conditions still give their transitions a condition or
// an exit time, because a transition with neither is refused for that alone. The 1e39 cases use a
// number that a double holds but a float, which ends near 3.4e38, does not. "TwiceAnimated"
// overlaps on y only: localScale already drives it when localScale.y is added.
const std::vector<BadCase>& BadCases()
{
    // Built on the first call. kStates is defined earlier in the same source file, so it is
    // initialised before the test registration below.
    static const std::vector<BadCase> cases = {
        {"UnknownParameter",
         With(kStates,
              R"([{"from": "Idle", "to": "Run", "conditions": [{"parameter": "isRnu", "mode": "True"}]}])"),
         R"(transitions[0] (Idle -> Run), conditions[0]: no parameter named "isRnu")"},
        {"MissingTarget",
         With(kStates,
              R"([{"from": "Idle", "to": "Rnu", "conditions": [{"parameter": "isRun", "mode": "True"}]}])"),
         R"(transitions[0] (Idle -> Rnu): no state named "Rnu")"},
        {"MissingSource", With(kStates, R"([{"from": "Walk", "to": "Run", "exitTime": 1}])"),
         R"(transitions[0] (Walk -> Run): no state named "Walk" to start from)"},
        {"ModeOfTheWrongKind",
         With(
             kStates,
             R"([{"from": "Idle", "to": "Run", "conditions": [{"parameter": "isRun", "mode": "Greater"}]}])"),
         R"(parameter "isRun" is a Bool; this mode needs a Float)"},
        {"TriggerTestedAsBool",
         With(kStates,
              R"([{"from": "Idle", "to": "Run", "conditions": [{"parameter": "Hit", "mode": "True"}]}])"),
         R"(parameter "Hit" is a Trigger; this mode needs a Bool)"},
        {"UnknownMode",
         With(kStates,
              R"([{"from": "Idle", "to": "Run", "conditions": [{"parameter": "isRun", "mode": "Yes"}]}])"),
         R"(transitions[0].conditions[0].mode)"},
        {"NoConditionNorExitTime", With(kStates, R"([{"from": "Idle", "to": "Run"}])"),
         "needs conditions, an exit time or both"},
        {"NegativeDuration",
         With(kStates, R"([{"from": "Idle", "to": "Run", "exitTime": 1, "duration": -1}])"),
         "transitions[0].duration"},
        {"DuplicateState", With(R"([{"name": "Idle"}, {"name": "Idle"}])", "[]"),
         R"(state "Idle" is declared twice)"},
        {"AnyAsStateName", With(R"([{"name": "*"}])", "[]"), "cannot name a state"},
        {"NoStates", With("[]", "[]"), "states"},
        {"BadDefaultState", With(kStates, "[]", R"(, "defaultState": "Walk")"),
         R"(defaultState: no state named "Walk")"},
        {"MissingClip", With(R"([{"name": "Idle", "clip": "Breathe"}])", "[]"),
         R"(state "Idle": no clip named "Breathe")"},
        {"WrongDefault",
         R"({"type": "AnimatorController", "parameters": [{"name": "isRun", "type": "Bool", "default": 1}],
             "states": [{"name": "Idle"}]})",
         R"(parameter "isRun": default must be true or false, got 1)"},
        {"FloatDefaultBeyondAFloat",
         R"({"type": "AnimatorController", "parameters": [{"name": "level", "type": "Float", "default": -1e39}],
             "states": [{"name": "Idle"}]})",
         R"(parameter "level": default must be a number a float holds, got -1e+39)"},
        {"KeyTimeBeyondAFloat",
         With(
             R"([{"name": "Idle", "clip": "C"}])", "[]",
             R"(, "clips": [{"name": "C", "curves": [{"path": "", "property": "alpha", "keys": [[0, 1], [1e39, 0]]}]}])"),
         R"(field "clips[0].curves[0].keys[1][0]": 1e+39 does not fit this number field)"},
        {"UnknownProperty",
         With(
             R"([{"name": "Idle", "clip": "C"}])", "[]",
             R"(, "clips": [{"name": "C", "curves": [{"path": "Body", "property": "position", "keys": [[0, 1]]}]}])"),
         R"(clip "C", curves[0] ("Body" position): unknown property)"},
        {"KeyOfTheWrongSize",
         With(
             R"([{"name": "Idle", "clip": "C"}])", "[]",
             R"(, "clips": [{"name": "C", "curves": [{"path": "", "property": "localScale", "keys": [[0, 1]]}]}])"),
         R"(keys[0]: expected [time, x, y, z], got 2 numbers)"},
        {"KeysOutOfOrder",
         With(
             R"([{"name": "Idle", "clip": "C"}])", "[]",
             R"(, "clips": [{"name": "C", "curves": [{"path": "", "property": "alpha", "keys": [[1, 1], [0, 0]]}]}])"),
         "keys[1]: keys must be in time order"},
        {"TwiceAnimated",
         With(R"([{"name": "Idle", "clip": "C"}])", "[]", R"(, "clips": [{"name": "C", "curves": [
             {"path": "", "property": "localScale", "keys": [[0, 1, 1, 1]]},
             {"path": "", "property": "localScale.y", "keys": [[0, 2]]}]}])"),
         "animates a value that another curve of the clip animates"},
        {"RelativeScale",
         With(R"([{"name": "Idle", "clip": "C"}])", "[]", R"(, "clips": [{"name": "C", "curves": [
             {"path": "", "property": "localScale", "relative": true, "keys": [[0, 1, 1, 1]]}]}])"),
         "only localPosition and localEulerAngles curves can be relative"},
    };
    return cases;
}

class BadControllerFiles : public ControllerFiles, public ::testing::WithParamInterface<BadCase>
{
};

TEST_P(BadControllerFiles, AreRefusedWithAMessageNamingTheMistake)
{
    const std::string error = ControllerError(GetParam().file);
    // The message has to name the file and asset type as well as the mistake.
    EXPECT_NE(error.find("animators/Bad.json: asset AnimatorController"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

// The lambda names each test after its case; without it googletest would number them, and
// inserting a case would renumber those after it.
INSTANTIATE_TEST_SUITE_P(Cases, BadControllerFiles, ::testing::ValuesIn(BadCases()),
                         [](const ::testing::TestParamInfo<BadCase>& info)
                         { return std::string(info.param.name); });

TEST_F(ControllerFiles, ASceneNamingABadControllerDoesNotLoad)
{
    files["build.json"] = R"({"scenes": ["scenes/Main.json"]})";
    // The exit time makes the transition valid except for its target, "Rnu".
    files["animators/Bad.json"] = With(kStates, R"([{"from": "Idle", "to": "Rnu", "exitTime": 1}])");
    files["scenes/Main.json"] =
        R"({"objects": [{"name": "A", "components": [{"type": "Animator", "controller": "animators/Bad.json"}]}]})";
    EXPECT_FALSE(engine.LoadSceneNow("Main"));
    EXPECT_TRUE(log.Contains(R"(no state named "Rnu")"));
    // A refused controller fails the whole scene: object A is not left behind without its
    // animator.
    EXPECT_EQ(scene().ObjectCount(), 0u);
}

// The game's controllers, read from the source tree.
class GameControllers : public ::testing::Test
{
protected:
    // Declared before the engine, so it is constructed first and destroyed last, and is there for
    // the engine's whole life.
    LogCapture log;
    // The lambda is called on the spot, because the options must be filled in before the engine's
    // constructor runs.
    Engine engine{[]
                  {
                      EngineOptions o;
                      o.assetsDir = TP_SOURCE_ASSETS;
                      return o;
                  }()};

    // Create the children and set their rest pose before calling this, since paths are bound once
    // and relative curves start from the rest pose. The check is an EXPECT because googletest's
    // ASSERT macros need a function returning void.
    Animator& Load(GameObject& o, const char* file)
    {
        std::string error;
        auto c = engine.Assets().LoadAsset<AnimatorController>(file, error);
        EXPECT_TRUE(c) << error;
        Animator& a = o.AddComponent<Animator>();
        a.SetController(c);
        return a;
    }
    // Names matter here: curves find their targets by the path of names below the animator.
    GameObject& Make(const char* name, GameObject* parent = nullptr)
    {
        return engine.GetScene().CreateObject(name, parent ? &parent->transform() : nullptr);
    }
    // Frames of 0.02 s until the animator shows `state`; -1 after `limit` frames.
    int FramesUntil(const Animator& a, const char* state, int limit = 200)
    {
        // The state is tested after each frame, so the smallest answer is 1, even for a state
        // already showing. InState keeps reporting the old state during a crossfade, so the count
        // covers the frame that fires the transition and the whole fade.
        for (int i = 1; i <= limit; ++i)
        {
            engine.Frame(0.02f);
            if (InState(a, state))
                return i;
        }
        return -1;
    }
};

TEST_F(GameControllers, ThePanelPopsInAndFadesOut)
{
    const int show = Animator::StringToHash("IsShow");
    GameObject& panel = Make("Panel");
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();
    Animator& a = Load(panel, "animators/Panel.json");
    engine.Frame(0.02f);
    EXPECT_TRUE(InState(a, "Hidden"));
    EXPECT_FLOAT_EQ(group.Alpha(), 0.0f);

    a.SetBool(show, true);
    // The pop overshoots and settles within these 20 frames, so the peak has to be gathered frame
    // by frame; the final scale of 1 would not show it.
    float peak = 0;
    for (int i = 0; i < 20; ++i)
    {
        engine.Frame(0.02f);
        peak = std::max(peak, panel.transform().LocalScale().x);
    }
    EXPECT_TRUE(InState(a, "Shown"));
    EXPECT_NEAR(peak, 1.05f, 0.01f);
    EXPECT_FLOAT_EQ(panel.transform().LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(group.Alpha(), 1.0f);

    a.SetBool(show, false);
    // The first frame fires the transition and the other three bring the fade to 0.06 of 0.15 s.
    // An even fade would leave alpha near 0.6, and the wide bounds allow other shapes. The whole
    // fade needs eight frames, since seven reach only 0.14 s; with the firing frame that is nine,
    // so five remain after these four.
    for (int i = 0; i < 4; ++i)
        engine.Frame(0.02f);
    EXPECT_GT(group.Alpha(), 0.2f);
    EXPECT_LT(group.Alpha(), 0.8f);
    EXPECT_EQ(FramesUntil(a, "Hidden"), 5); // 0.15 s of crossfade
    EXPECT_FLOAT_EQ(group.Alpha(), 0.0f);
}

TEST_F(GameControllers, TheCharacterReachesInflatingShortlyAfterPumpingStarts)
{
    const int run = Animator::StringToHash("isRun");
    const int pump = Animator::StringToHash("isPump");
    GameObject& hero = Make("Hero");
    GameObject& body = Make("Body", &hero);
    GameObject* limbs[] = {&Make("LegL", &body), &Make("LegR", &body), &Make("ArmL", &body),
                           &Make("ArmR", &body)};
    // Set before the animator is added: the run's bob is measured from this height, giving 1.0 to
    // 1.06 below.
    body.transform().SetLocalPosition(Vec3(0, 1, 0));
    Animator& a = Load(hero, "animators/Character.json");
    EXPECT_TRUE(a.HasParameter(Animator::StringToHash("inflated")));

    a.SetBool(run, true);
    EXPECT_EQ(FramesUntil(a, "Run"), 6); // fired at the first, then a 0.1 s crossfade
    // Both start beyond the heights expected, so the first frame replaces them.
    float low = 10, high = -10;
    for (int i = 0; i < 30; ++i)
    {
        engine.Frame(0.02f);
        low = std::min(low, body.transform().LocalPosition().y);
        high = std::max(high, body.transform().LocalPosition().y);
    }
    EXPECT_NEAR(low, 1.0f, 0.01f); // the bob rises from where the body was built
    EXPECT_NEAR(high, 1.06f, 0.01f);
    // Reads one moment, the last of the 30 frames. A limb swinging through its unrotated pose just
    // then would fail, so changing the loop count or the clip's timing can upset this check.
    for (GameObject* limb : limbs)
        EXPECT_FALSE(SameRotation(limb->transform().LocalRotation(), Quat::Identity(), 1.0f)) << limb->Name();

    // Both flags change between two frames, so the animator sees them together and never has a
    // frame with neither set.
    a.SetBool(run, false);
    a.SetBool(pump, true);
    const int frames = FramesUntil(a, "Inflating");
    EXPECT_GE(frames, 6);
    EXPECT_LE(frames, 10); // about 0.15 s
    a.SetBool(pump, false);
    EXPECT_EQ(FramesUntil(a, "Idle"), 9); // fired at the first, then a 0.15 s crossfade
}

TEST_F(GameControllers, ThePumpMovesItsPistonWhilePumping)
{
    const int pump = Animator::StringToHash("isPump");
    GameObject& station = Make("Pump");
    GameObject& piston = Make("Piston", &station);
    piston.transform().SetLocalPosition(Vec3(0, 2, 0));
    Animator& a = Load(station, "animators/Pump.json");
    a.SetBool(pump, true);
    // The flag was set before the first frame, and the state is entered on that frame with no
    // crossfade.
    EXPECT_EQ(FramesUntil(a, "Pumping"), 1);
    float low = 10;
    for (int i = 0; i < 40; ++i)
    {
        engine.Frame(0.02f);
        low = std::min(low, piston.transform().LocalPosition().y);
    }
    EXPECT_NEAR(low, 1.7f, 0.01f);
    // 40 frames are 0.8 s, so a stroke takes 0.4 s. The value counts completed loops and does not
    // wrap to 0.
    EXPECT_NEAR(a.GetCurrentStateInfo(0).normalizedTime, 2.0f, 1e-4f); // two strokes, back on top
    EXPECT_NEAR(piston.transform().LocalPosition().y, 2.0f, 1e-3f);
    a.SetBool(pump, false);
    // One frame to fire and ten more, 0.2 s, until "Idle" shows; the piston must then be exactly
    // at the height it was built at.
    EXPECT_EQ(FramesUntil(a, "Idle"), 11);
    EXPECT_FLOAT_EQ(piston.transform().LocalPosition().y, 2.0f);
}
} // namespace
} // namespace animation_test
