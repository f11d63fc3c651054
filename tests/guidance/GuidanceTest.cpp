// The billboard following the main camera's view direction, and the one-shot effect that
// destroys its object once its animation has been entered and then left.
#include "../platform/render/DrawnFrames.hpp"
#include "guidance/Bildboard.hpp"
#include "guidance/DestroyAfterAnimation.hpp"
#include "guidance/GuidanceTypes.hpp"
#include "platform/animation/Animation.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/scene/Transform.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace
{
using namespace platform;
using testing_support::DrawnFrames;

// The time step handed to each Frame call, in seconds. The frame counts below follow from it: the
// 0.1 second "Pop" clip lasts about five frames, and 200 frames make four seconds.
constexpr float Dt = 0.02f;

// Idle until "Play" fires, then "Pop": for one play of its clip and on to "Done", or for good.
const char* PopController(bool ends)
{
    // The ending variant leaves "Pop" at exit time 1, which is one full play: the last key sits at
    // 0.1, so that comes 0.1 seconds after the state is entered. The other variant has neither a
    // clip nor a transition out of "Pop", so the state is entered but never left.
    return ends ? R"({"type": "AnimatorController",
        "parameters": [{"name": "Play", "type": "Trigger"}],
        "clips": [{"name": "Pop", "curves": [{"path": "", "property": "localScale.x", "keys": [[0, 1], [0.1, 2]]}]}],
        "states": [{"name": "Idle"}, {"name": "Pop", "clip": "Pop"}, {"name": "Done"}],
        "transitions": [
            {"from": "Idle", "to": "Pop", "conditions": [{"parameter": "Play", "mode": "Trigger"}]},
            {"from": "Pop", "to": "Done", "exitTime": 1}]})"
                : R"({"type": "AnimatorController",
        "parameters": [{"name": "Play", "type": "Trigger"}],
        "states": [{"name": "Idle"}, {"name": "Pop"}],
        "transitions": [
            {"from": "Idle", "to": "Pop", "conditions": [{"parameter": "Play", "mode": "Trigger"}]}]})";
}

class GuidanceTest : public ::testing::Test
{
protected:
    GuidanceTest()
    {
        // The reader is set up while the map is still empty, and the files are added afterwards,
        // here and inside a test. It therefore has to read the live map, which must outlive the
        // engine.
        engine.Assets().SetFileReader(AssetDatabase::MemoryReader(files));
        // The component types have to be known before a scene file that names them is loaded.
        RegisterGuidanceTypes(engine.Assets().Types());
        files["build.json"] = R"({"scenes": ["scenes/Effects.json"]})";
        files["animators/Pop.json"] = PopController(true);
        files["animators/Loop.json"] = PopController(false);
    }

    Scene& scene() { return engine.GetScene(); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            engine.Frame(Dt);
    }

    std::shared_ptr<AnimatorController> Controller(const std::string& name)
    {
        std::string error;
        auto c = engine.Assets().LoadAsset<AnimatorController>("animators/" + name + ".json", error);
        EXPECT_TRUE(c) << error;
        return c;
    }

    // An effect built in code: the animator first, so the effect finds it on creation.
    GameObject& Effect(const std::string& controller, const std::string& state)
    {
        // AddComponent comes before the two names are assigned, so the batch stays open until the
        // effect is complete. Creation then sees the parameter and state names already filled in.
        scene().BeginBatch();
        GameObject& o = scene().CreateObject("Effect");
        o.AddComponent<Animator>().SetController(Controller(controller));
        auto& d = o.AddComponent<DestroyAfterAnimation>();
        d.nameParameter = "Play";
        d.nameAnimation = state;
        scene().EndBatch(true);
        return o;
    }

    // Members are destroyed in reverse order, so the engine goes first, while the log capture and
    // the file map it uses still exist. Keep the engine last.
    LogCapture log;
    std::map<std::string, std::string> files;
    Engine engine;
};

// Compares axis by axis, so a failure tells which one is off. The tolerance absorbs the rounding
// of quaternion rotations.
void ExpectNear(Vec3 a, Vec3 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(GuidanceTest, ABillboardLooksTheWayTheCameraLooksAndStaysWhereItIs)
{
    // Frames count as drawn while this object lives. The board turns only in drawn frames, as the
    // headless test further down shows, so without it the checks in the loop would fail.
    DrawnFrames drawn(engine);
    GameObject& cam = scene().CreateObject("Camera");
    cam.AddComponent<Camera>().isMain = true;
    GameObject& board = scene().CreateObject("Board");
    board.AddComponent<SpringmoorCode::Bildboard>();
    board.transform().SetPosition(Vec3(4, 1, -2));

    // Yaw and a downward pitch; the camera also moves, which must not matter.
    const Vec3 views[][2] = {{Vec3(0, 0, 0), Vec3(0, 0, 0)},
                             {Vec3(20, 90, 0), Vec3(-3, 5, 1)},
                             {Vec3(35, -140, 0), Vec3(10, 2, 8)},
                             {Vec3(0, 180, 0), Vec3(0, 0, 30)}};
    // The first vector of each pair holds the Euler angles in degrees, the second the camera's
    // position.
    for (const auto& view : views)
    {
        cam.transform().SetPositionAndRotation(view[1], Quat::Euler(view[0].x, view[0].y, view[0].z));
        Frames(1);
        // The board copies the view direction; it does not face the camera. In the second view the
        // line from the camera at (-3, 5, 1) to the board at (4, 1, -2) is (7, -4, -3), and a
        // board turned along that line would fail here.
        const Vec3 forward = cam.transform().Forward();
        ExpectNear(board.transform().Forward(), forward);
        // World up keeps the board upright: no roll, its right axis stays level.
        EXPECT_NEAR(board.transform().Right().y, 0, 1e-4f);
        ExpectNear(board.transform().Position(), Vec3(4, 1, -2));
    }
}

TEST_F(GuidanceTest, ABillboardUnderAStillCameraTurnsBackWhateverTurnedItOrItsParent)
{
    DrawnFrames drawn(engine);
    GameObject& cam = scene().CreateObject("Camera");
    cam.AddComponent<Camera>().isMain = true;
    // The camera is not touched again, so a billboard that reacted only to camera changes would
    // leave the turns below uncorrected.
    cam.transform().SetRotation(Quat::Euler(30, 60, 0));
    GameObject& holder = scene().CreateObject("Holder");
    // As a child, the board takes on the holder's rotation, so its own must be worked out in world
    // space.
    GameObject& board = scene().CreateObject("Board", &holder.transform());
    board.AddComponent<SpringmoorCode::Bildboard>();
    board.transform().SetLocalPosition(Vec3(0, 2, 0));
    Frames(1);
    const Vec3 forward = cam.transform().Forward();
    // The turns add up: the holder keeps its 25 degree roll when it is moved, so the last two
    // cases run under a tilted parent. The final case checks that a settled board stays settled.
    const std::pair<const char*, std::function<void()>> turns[] = {
        {"its own rotation", [&] { board.transform().SetLocalRotation(Quat::Euler(0, 10, 0)); }},
        {"its parent's rotation", [&] { holder.transform().SetRotation(Quat::Euler(0, 0, 25)); }},
        {"its parent's place", [&] { holder.transform().SetPosition(Vec3(3, 0, 1)); }},
        {"nothing", [] {}},
    };
    for (const auto& [what, turn] : turns)
    {
        SCOPED_TRACE(what);
        turn();
        Frames(1);
        ExpectNear(board.transform().Forward(), forward);
        EXPECT_NEAR(board.transform().Right().y, 0, 1e-4f);
    }
}

TEST_F(GuidanceTest, ABillboardIsNotTurnedWhileNothingIsDrawnAndIsRightInTheFirstFrameDrawn)
{
    GameObject& cam = scene().CreateObject("Camera");
    cam.AddComponent<Camera>().isMain = true;
    cam.transform().SetRotation(Quat::Euler(20, 70, 0));
    GameObject& board = scene().CreateObject("Board");
    board.AddComponent<SpringmoorCode::Bildboard>();
    // Kept as a copy of the first view: after the camera turns, it is the direction the undrawn
    // board must still have.
    const Vec3 forward = cam.transform().Forward();
    {
        // The inner scope ends the drawing: once this object is gone, the following frames run
        // undrawn.
        DrawnFrames drawn(engine);
        Frames(1);
        ExpectNear(board.transform().Forward(), forward);
    }

    // Nothing draws from here (a headless run): the view turns, the board does not.
    cam.transform().SetRotation(Quat::Euler(10, -30, 0));
    Frames(3);
    ExpectNear(board.transform().Forward(), forward);

    SCOPED_TRACE("right in the first frame drawn");
    // Drawing resumes with the camera already turned, and a single frame has to be enough to catch
    // up.
    DrawnFrames drawn(engine);
    Frames(1);
    ExpectNear(board.transform().Forward(), cam.transform().Forward());
}

TEST_F(GuidanceTest, ABillboardWithoutACameraIsLeftAlone)
{
    GameObject& board = scene().CreateObject("Board");
    board.AddComponent<SpringmoorCode::Bildboard>();
    const Quat turned = Quat::Euler(0, 45, 0);
    board.transform().SetRotation(turned);
    Frames(2);
    ExpectNear(board.transform().Forward(), turned * Vec3::Forward());
}

TEST_F(GuidanceTest, TheEffectIsDestroyedOnlyAfterItsStateIsEnteredAndLeft)
{
    GameObject& o = Effect("Pop", "Pop");
    // The Ref turns empty when the object is destroyed, so it can be tested safely afterwards. The
    // plain reference and the two pointers below dangle from that moment.
    Ref<GameObject> effect(&o);
    Animator* animator = o.GetComponent<Animator>();
    const auto* d = o.GetComponent<DestroyAfterAnimation>();
    // Effect() never assigns the animator, so the component must have found the one on its own
    // object.
    EXPECT_EQ(d->animator.Get(), animator);
    // Despite its name, this field holds the hash of the trigger parameter "Play", not of the
    // state "Pop".
    EXPECT_EQ(d->hashAnimation, Animator::StringToHash("Play"));

    // The trigger fires on start; the state changes at that frame's animation step, after the
    // routine's first look.
    Frames(1);
    ASSERT_TRUE(effect);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Pop"));

    int frames = 1;
    // The Ref is tested first because the animator dies with its object. The limit of 100 frames
    // makes a state that never ends fail the test instead of hanging it.
    while (effect && animator->GetCurrentStateInfo(0).IsName("Pop") && frames < 100)
    {
        Frames(1);
        ++frames;
    }
    // The routine looks before the frame's animation step, so it cannot yet have seen the state
    // change made in this frame. It notices in the next one, and only then is the object
    // destroyed.
    ASSERT_TRUE(effect) << "still there in the frame the state is left";
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Done"));
    Frames(1);
    EXPECT_FALSE(effect);
}

TEST_F(GuidanceTest, AWrongNameOrALoopingStateNeverDestroys)
{
    // "Popp" matches no state of the controller, and the "Loop" controller enters "Pop" but has no
    // way out of it.
    const std::pair<const char*, const char*> cases[] = {{"Pop", "Popp"}, {"Pop", ""}, {"Loop", "Pop"}};
    for (auto [controller, state] : cases)
    {
        Ref<GameObject> effect(&Effect(controller, state));
        // Four seconds, forty times the length of the clip.
        Frames(200);
        EXPECT_TRUE(effect) << controller << " / " << state;
        if (effect)
            scene().Destroy(effect.Get());
        Frames(1);
    }
}

TEST_F(GuidanceTest, WaitingEndsWithoutCallingBackWhenTheAnimatorGoes)
{
    GameObject& o = Effect("Loop", "Pop");
    Frames(2);
    // Only the animator is removed, two frames in, when the effect is already waiting for "Pop" to
    // end. Losing the animator must not be taken for the state being left, so the object has to
    // survive.
    scene().Destroy(o.GetComponent<Animator>());
    Frames(3);
    EXPECT_TRUE(Ref<GameObject>(&o));
}

TEST_F(GuidanceTest, BothComponentsComeFromAScene)
{
    EXPECT_EQ(engine.Assets().Types().Verify(), "");
    files["scenes/Effects.json"] = R"({"objects": [
        {"id": "puff", "components": [
            {"type": "Animator", "controller": "animators/Pop.json"},
            {"type": "DestroyAfterAnimation", "nameParameter": "Play", "nameAnimation": "Pop"}]},
        {"id": "label", "components": [{"type": "Bildboard"}]}]})";
    ASSERT_TRUE(engine.LoadSceneNow("Effects")) << log.Entries().back().text;
    ASSERT_NE(scene().Find("label"), nullptr);
    EXPECT_NE(scene().Find("label")->GetComponent<SpringmoorCode::Bildboard>(), nullptr);
    ASSERT_NE(scene().Find("puff"), nullptr);
    // 0.6 seconds leave ample room for entering the state, the 0.1 second clip and the frame in
    // which the object is destroyed.
    Frames(30);
    EXPECT_EQ(scene().Find("puff"), nullptr);

    // The same path now holds a different scene, which the loader must refuse. The second load has
    // to read the new text, not reuse the first scene.
    files["scenes/Effects.json"] = R"({"objects": [{"id": "puff", "components": [
        {"type": "DestroyAfterAnimation", "nameParameter": "", "nameAnimation": "Pop"}]}]})";
    EXPECT_FALSE(engine.LoadSceneNow("Effects"));
}
} // namespace
