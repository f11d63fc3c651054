// The level-flow components in scene files: a good file plays, a file that breaks an invariant the
// components rely on is refused at load with a message naming what is wrong.
#include "FlowFixture.hpp"

#include "flow/CameraController.hpp"
#include "platform/render/FollowCamera.hpp"

using namespace flow_test;

namespace
{
// A level screen: the controller and its store, a stand-in player, the four panels and their
// switcher, a plain panel, the follow camera and the confetti. `edits` replace text in it, to
// break one thing at a time.
std::string LevelFile(std::vector<std::pair<std::string, std::string>> edits = {})
{
    // Objects point at each other by `#id`, also at ids that come later in the file: "level" names
    // "#ui" before "ui" is declared. "camera" carries both the follow camera and its controller,
    // so its `playerCamera` refers to its own object.
    std::string text = R"({"objects": [
  {"id": "level", "components": [{"type": "PlayerPrefsController", "gameSettings": "settings/GameSettings.json"},
     {"type": "GameController", "uiController": "#ui", "_confetti": "#confetti", "player": "#player"}]},
  {"id": "player", "components": [{"type": "FakePlayer"}]},
  {"id": "ui", "components": [{"type": "UIController", "panelStartGame": "#start", "panelGame": "#game",
                                "panelWin": "#win", "panelLose": "#lose"}]},
  {"id": "start", "components": [{"type": "CanvasGroup"}, {"type": "Animator", "controller": "animators/Panel.json"},
     {"type": "PanelStartGame", "buttonTapToStart": "#tap", "textLevel": "#startText"}],
   "children": [{"id": "tap", "components": [{"type": "Button"}]},
                {"id": "startText", "components": [{"type": "Text"}]}]},
  {"id": "game", "components": [{"type": "CanvasGroup"}, {"type": "Animator", "controller": "animators/Panel.json"},
     {"type": "PanelGame", "textCountCoins": "#coins"}],
   "children": [{"id": "coins", "components": [{"type": "Text"}]}]},
  {"id": "win", "components": [{"type": "CanvasGroup"}, {"type": "Animator", "controller": "animators/Panel.json"},
     {"type": "PanelWin", "buttonContinue": "#continue", "textLevel": "#winText"}],
   "children": [{"id": "continue", "components": [{"type": "Button"}]},
                {"id": "winText", "components": [{"type": "Text"}]}]},
  {"id": "lose", "components": [{"type": "CanvasGroup"}, {"type": "Animator", "controller": "animators/Panel.json"},
     {"type": "PanelLose", "buttonRestart": "#restart"}],
   "children": [{"id": "restart", "components": [{"type": "Button"}]}]},
  {"id": "main", "components": [{"type": "CanvasGroup"}, {"type": "Animator", "controller": "animators/Panel.json"},
     {"type": "PanelMain"}],
   "children": [{"id": "giveUp", "components": [{"type": "Button",
                   "onClick": [{"target": "#ui", "component": "UIController", "op": "ShowPanel", "arg": "Lose"}]}]}]},
  {"id": "camera", "components": [{"type": "FollowCamera"},
     {"type": "CameraController", "playerCamera": "#camera", "defaultFollowOffset": [0, 8, -8],
      "endFollowOffset": [0, 14, -16]}]},
  {"id": "confetti", "active": false, "components": [
     {"type": "ConfettiComplexController", "_common": "#burst", "_firstExplose": "#boom", "_delayFirstExplose": 0.4}],
   "children": [{"id": "burst", "components": [{"type": "ParticleSystem"}]},
                {"id": "boom", "components": [{"type": "ParticleSystem"}]}]}
]})";
    // Edits run in order, each on the text the previous one left.
    for (const auto& [from, to] : edits)
    {
        // Only the first match is replaced, so `from` must be long enough to name one spot. The
        // CanvasGroup and Animator pair occurs in five panels, which is why the cases below
        // include the panel's type as well.
        const size_t at = text.find(from);
        // An edit that matches nothing fails the test, because the file would stay good and the
        // case would prove nothing. The check does not stop the function, so the replace below
        // needs its own guard: std::string::replace throws on npos.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    return text;
}
} // namespace

class FlowData : public FlowTest
{
protected:
    // The base constructor has registered the flow types by now; this adds the test's own player
    // type, which LevelFile names.
    FlowData() { engine.Assets().Types().AddComponent<FakePlayer>("FakePlayer"); }

    // The load's error, or "" when the file loads.
    std::string Load(const std::string& text)
    {
        // The build list makes the scene loadable by its name "Level". Both entries are
        // overwritten on each call, so one test can load many variants in turn.
        files["build.json"] = R"({"scenes": ["scenes/Level.json"]})";
        files["scenes/Level.json"] = text;
        // The capture must exist before the load starts, or the message would be missed.
        LogCapture capture;
        if (engine.LoadSceneNow("Level"))
            return "";
        // Only the last log entry is returned, so the reason for a refusal has to be the last
        // thing logged. A refusal with no log gets a text of its own, since "" already means
        // success.
        return capture.Entries().empty() ? "refused without a message" : capture.Entries().back().text;
    }
};

TEST_F(FlowData, AGoodFileLoadsAndPlays)
{
    // An assertion that stops the test, since the lookups below make sense only in a loaded scene.
    ASSERT_EQ(Load(LevelFile()), "");
    Frames(1);
    auto* ui = scene().FindObjectOfType<UIController>();
    auto* player = scene().FindObjectOfType<FakePlayer>();
    ASSERT_TRUE(ui && player);
    EXPECT_EQ(ui->PanelStartGame()->textLevel->GetText(), "Level 1");
    EXPECT_EQ(ui->PanelGame()->textCountCoins->GetText(), "25");
    // Invoking the click list needs no pointer input. This one call must both switch the panel and
    // activate the player, as nothing else here touches either.
    ui->PanelStartGame()->ButtonTapToStart()->OnClick().Invoke();
    EXPECT_TRUE(Shown(*ui->PanelGame()));
    EXPECT_TRUE(player->IsActive());

    // The switcher's operation and its enum, from a designer's callback list.
    scene().Find("giveUp")->GetComponent<Button>()->OnClick().Invoke();
    EXPECT_TRUE(Shown(*ui->PanelLose()));
    EXPECT_FALSE(Shown(*ui->PanelGame()));

    auto* cameraController = scene().FindObjectOfType<CameraController>();
    ASSERT_NE(cameraController, nullptr);
    // The file has no entry for `transposerPlayerCamera`; the controller has to fill it from
    // `playerCamera` while loading.
    EXPECT_EQ(cameraController->transposerPlayerCamera.Get(), scene().FindObjectOfType<FollowCamera>());
    EXPECT_EQ(cameraController->endFollowOffset, Vec3(0, 14, -16));
}

TEST_F(FlowData, BrokenInvariantsAreRefusedAtLoad)
{
    struct Case
    {
        std::string from, to, message;
    };
    // Each row breaks one rule and gives a fragment of the message it must cause. A left-out field
    // and an explicit null are both refused, and so is a reference to an object without the right
    // component: "#coins" has a Text but no Button. The multi-line `from` texts must match
    // LevelFile down to the line break and indent.
    const Case cases[] = {
        {R"({"type": "CanvasGroup"}, {"type": "Animator", "controller": "animators/Panel.json"},
     {"type": "PanelStartGame")",
         R"({"type": "Animator", "controller": "animators/Panel.json"}, {"type": "PanelStartGame")",
         "component PanelStartGame: a panel needs a CanvasGroup on its object"},
        {R"({"type": "CanvasGroup"}, {"type": "Animator", "controller": "animators/Panel.json"},
     {"type": "PanelMain"})",
         R"({"type": "CanvasGroup"}, {"type": "PanelMain"})", "a panel needs an Animator on its object"},
        {R"(, "textLevel": "#winText")", "", R"(component PanelWin, field "textLevel")"},
        {R"("textCountCoins": "#coins")", R"("textCountCoins": null)", R"(field "textCountCoins")"},
        {R"(, "panelLose": "#lose")", "", R"(component UIController, field "panelLose")"},
        {R"("buttonRestart": "#restart")", R"("buttonRestart": "#coins")", R"(field "buttonRestart")"},
        {R"("playerCamera": "#camera", )", "", R"(field "playerCamera")"},
        {R"("_delayFirstExplose": 0.4)", R"("_delayFirstExplose": -1)", R"(field "_delayFirstExplose")"},
        {R"("_firstExplose": "#boom", )", "", R"(field "_firstExplose")"},
    };
    for (const Case& c : cases)
    {
        // Every case starts from a fresh good text, so breaks do not add up. All loads go through
        // the same engine, so a refused file must not keep the next one from being judged on its
        // own.
        const std::string error = Load(LevelFile({{c.from, c.to}}));
        EXPECT_NE(error.find(c.message), std::string::npos) << "wanted: " << c.message << "\ngot: " << error;
    }
}

TEST_F(FlowData, TheLevelControllerNeedsItsStoreAndItsReferences)
{
    // The trailing comma belongs to the text, so that cutting it out leaves a valid JSON list.
    const std::string store =
        R"({"type": "PlayerPrefsController", "gameSettings": "settings/GameSettings.json"},)";
    struct Case
    {
        std::string from, to, message;
    };
    // The store is not a field of the controller but a neighbour on the same object, so its
    // absence is reported for the component and not for a field. "#camera" exists but holds no
    // player, which makes it a reference of the wrong type.
    const Case cases[] = {
        {store, "", "component GameController: a GameController needs a PlayerPrefsController on its object"},
        {R"("player": "#player")", R"("player": "#camera")", R"(component GameController, field "player")"},
        {R"("_confetti": "#confetti", )", "", R"(component GameController, field "_confetti")"},
        {R"("uiController": "#ui", )", "", R"(component GameController, field "uiController")"},
    };
    for (const Case& c : cases)
    {
        const std::string error = Load(LevelFile({{c.from, c.to}}));
        EXPECT_NE(error.find(c.message), std::string::npos) << "wanted: " << c.message << "\ngot: " << error;
    }
}
