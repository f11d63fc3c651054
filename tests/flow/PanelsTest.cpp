/*
 * Switches between a level's four panels through UIController::ShowPanel and checks what is shown,
 * on panels wired by hand instead of loaded from the game's scenes. BuildPanels makes one panel of
 * each kind with the widgets it needs, adds the two controllers and returns them all; the tests
 * then call ShowPanel or a panel's setter and read canvas groups, texts or scales, running frames
 * first where the effect is animated. Stored values must be set before BuildPanels, because the
 * preferences controller loads them as it is created. The restart test uses a scene file, since it
 * needs a scene that can be loaded again.
 */
#include "FlowFixture.hpp"

#include "platform/tween/TweenManager.hpp"

using namespace flow_test;

namespace
{
class FlowPanels : public FlowTest
{
protected:
    // Plain pointers into the scene, which owns the objects; they are good only while that scene
    // stays loaded.
    struct Four
    {
        PanelStartGame* start;
        PanelGame* game;
        PanelWin* win;
        PanelLose* lose;
        UIController* ui;
        PlayerPrefsController* prefs;
    };

    // The game panel's switches are the designer's; the others are left at their defaults.
    Four BuildPanels(bool gameInteractable = true, bool gameBlocks = true)
    {
        // The fields are filled in between BeginBatch and EndBatch, so the components have their
        // references by the time the batch closes, as they would in a scene load.
        scene().BeginBatch();
        Four f{};
        f.start = &MakePanel<PanelStartGame>("Start");
        f.start->textLevel = &MakeText("Level", f.start->gameObject());
        f.game = &MakePanel<PanelGame>("Game", gameInteractable, gameBlocks);
        f.game->textCountCoins = &MakeText("Coins", f.game->gameObject());
        f.win = &MakePanel<PanelWin>("Win");
        f.win->textLevel = &MakeText("Level", f.win->gameObject());
        f.lose = &MakePanel<PanelLose>("Lose");
        f.lose->buttonRestart = &MakeButton("Restart", f.lose->gameObject());
        GameObject& level = Make("Level");
        f.prefs = &level.AddComponent<PlayerPrefsController>();
        f.prefs->gameSettings = settings;
        f.ui = &level.AddComponent<UIController>();
        f.ui->panelStartGame = f.start;
        f.ui->panelGame = f.game;
        f.ui->panelWin = f.win;
        f.ui->panelLose = f.lose;
        scene().EndBatch(true);
        f.ui->SetPlayerPrefsController(f.prefs);
        return f;
    }

    // The order is start, game, win, lose, and the expected lists in the tests depend on it.
    static std::vector<bool> ShownOf(const Four& f)
    {
        return {Shown(*f.start), Shown(*f.game), Shown(*f.win), Shown(*f.lose)};
    }
};
} // namespace

TEST_F(FlowPanels, ShowingOnePanelHidesTheOthersAndRestoresTheDesignedSwitches)
{
    struct Case
    {
        bool interactable, blocks;
    };
    for (Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}})
    {
        // Each case adds another set of panels to the same scene. The checks go through f alone,
        // so the sets of earlier cases do not disturb them.
        Four f = BuildPanels(c.interactable, c.blocks);
        f.ui->ShowPanel(UIController::Panels::StartGame);
        // The game panel has been hidden by the call before, which cleared its switches, so the
        // designed values seen below were put back and not just left untouched.
        f.ui->ShowPanel(UIController::Panels::Game);

        EXPECT_FALSE(Group(*f.start).Interactable());
        EXPECT_FALSE(Group(*f.start).BlocksRaycasts());
        EXPECT_EQ(Group(*f.game).Interactable(), c.interactable);
        EXPECT_EQ(Group(*f.game).BlocksRaycasts(), c.blocks);
        EXPECT_EQ(ShownOf(f), (std::vector<bool>{false, true, false, false}));
        // Hiding clears both switches whatever the design.
        f.ui->ShowPanel(UIController::Panels::Lose);
        EXPECT_FALSE(Group(*f.game).Interactable());
        EXPECT_FALSE(Group(*f.game).BlocksRaycasts());
        EXPECT_EQ(ShownOf(f), (std::vector<bool>{false, false, false, true}));
    }
}

TEST_F(FlowPanels, AValueOutsideTheFourHidesThemAll)
{
    Four f = BuildPanels();
    // One panel is shown first so that the unknown value has something to hide.
    f.ui->ShowPanel(UIController::Panels::Win);
    f.ui->ShowPanel(static_cast<UIController::Panels>(7));
    EXPECT_EQ(ShownOf(f), (std::vector<bool>{false, false, false, false}));
    for (BasePanel* p : std::initializer_list<BasePanel*>{f.start, f.game, f.win, f.lose})
        EXPECT_FALSE(Group(*p).Interactable() || Group(*p).BlocksRaycasts()) << p->gameObject().Name();
}

TEST_F(FlowPanels, TheLevelTextsShowTheStoredLevelPlusOne)
{
    // The stored level counts from 0 and the texts from 1, so 2 reads as "Level 3".
    engine.Preferences().SetInt("Level", 2);
    Four f = BuildPanels();
    f.ui->ShowPanel(UIController::Panels::StartGame);
    EXPECT_EQ(f.start->textLevel->GetText(), "Level 3");
    f.ui->ShowPanel(UIController::Panels::Win);
    EXPECT_EQ(f.win->textLevel->GetText(), "LEVEL 3 COMPLETE");
    // Changing the field alone does not touch the text; the next ShowPanel builds it anew, here 0
    // + 1.
    f.prefs->currentLevel = 0;
    f.ui->ShowPanel(UIController::Panels::StartGame);
    EXPECT_EQ(f.start->textLevel->GetText(), "Level 1");
}

TEST_F(FlowPanels, TheCoinTextIsTheDecimalBalance)
{
    Four f = BuildPanels();
    for (auto [count, text] : {std::pair{25, "25"}, {0, "0"}, {-1, "-1"}, {1234567, "1234567"}})
    {
        f.game->SetTextCountCoins(count);
        EXPECT_EQ(f.game->textCountCoins->GetText(), text);
    }
}

TEST_F(FlowPanels, TheCoinTextBumpsWhenTheBalanceChangesAndOnlyThen)
{
    Four f = BuildPanels();
    Transform& digits = f.game->textCountCoins->transform();
    // The peak of a bump, then its end; a larger scale than the rest means it is bumping.
    auto peak = [&]
    {
        // Starting from the present scale catches a bump that is already at its height. The 15
        // frames outlast a bump, so after a call the digits are at rest again, which later steps
        // rely on.
        float most = digits.LocalScale().x;
        for (int i = 0; i < 15; ++i)
        {
            Frames(1);
            most = std::max(most, digits.LocalScale().x);
        }
        return most;
    };
    f.game->SetTextCountCoins(10); // the level's first number
    EXPECT_FLOAT_EQ(peak(), 1.0f);
    f.game->SetTextCountCoins(10);
    EXPECT_FLOAT_EQ(peak(), 1.0f);
    f.game->SetTextCountCoins(11);
    EXPECT_GT(peak(), 1.15f);
    EXPECT_FLOAT_EQ(digits.LocalScale().x, 1.0f) << "back at rest";
    // Coins taken one by one faster than a bump lasts: each restarts it, never growing past one.
    for (int c = 10; c > 5; --c)
    {
        // Five changes, 10 down to 6, come two frames apart. If a bump started from the scale
        // reached so far and not from rest, the steps would add up and pass bumpScale; the 1e-4
        // only allows for rounding.
        f.game->SetTextCountCoins(c);
        Frames(2);
        EXPECT_LE(digits.LocalScale().x, f.game->bumpScale + 1e-4f);
    }
    // Two frames after the last change the bump is still under way, which shows that the later
    // changes did restart it.
    EXPECT_GT(digits.LocalScale().x, 1.05f);
    peak();
    EXPECT_FLOAT_EQ(digits.LocalScale().x, 1.0f);
}

TEST_F(FlowPanels, TheShowAnimationFollowsIsShow)
{
    Four f = BuildPanels();
    f.ui->ShowPanel(UIController::Panels::Game);
    Frames(3);
    EXPECT_TRUE(f.game->animator->GetCurrentStateInfo(0).IsName("Shown"));
    EXPECT_TRUE(f.start->animator->GetCurrentStateInfo(0).IsName("Hidden"));
}

// Restart from a scene file: the listener is the panel's own, added on start.
TEST_F(FlowPanels, RestartDiscardsEveryTweenBeforeTheSceneReloads)
{
    // The button belongs to the scene data, and the test never connects a listener to it, so a
    // restart can only come from PanelLose.
    files["build.json"] = R"({"scenes": ["scenes/Lose.json"]})";
    files["scenes/Lose.json"] = R"({"objects": [
      {"id": "lose", "components": [
        {"type": "CanvasGroup"}, {"type": "Animator", "controller": "animators/Panel.json"},
        {"type": "PanelLose", "buttonRestart": "#restart"}],
       "children": [{"id": "restart", "components": [{"type": "Button"}]}]}]})";
    ASSERT_TRUE(engine.LoadSceneNow("Lose"));
    Frames(1);
    // Loading the scene above has already been counted, so the reload is measured against this
    // number.
    const int loads = engine.SceneLoads();

    float value = 0;
    auto& tweens = engine.Tweens();
    // The tween writes into a local variable and not into a scene object, so unloading the scene
    // alone would not stop it from changing.
    TweenHandle running = tweens.To([&] { return value; }, [&](float v) { value = v; }, 10, 1).Play();
    Frames(2);
    const float before = value;
    // Without this, a tween that never moved would also pass the unchanged check below.
    ASSERT_GT(before, 0);

    auto* button = scene().FindObjectOfType<Button>();
    ASSERT_NE(button, nullptr);
    button->OnClick().Invoke();
    // The tweens are gone as soon as the click returns, while the reload is looked for only after
    // the next frame. A tween left running in between could write to objects that the reload
    // destroys.
    EXPECT_FALSE(tweens.IsActive(running));
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    Frames(1);
    EXPECT_EQ(value, before);
    EXPECT_EQ(engine.SceneLoads(), loads + 1);
    EXPECT_EQ(engine.ActiveSceneName(), "Lose");
    // The old pointer is compared and never followed, as its button went with the old scene.
    EXPECT_NE(scene().FindObjectOfType<Button>(), button);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}
