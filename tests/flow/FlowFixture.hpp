// A level built in code: the four panels and their switcher, the progress store, the level
// controller, the confetti and stand-ins for the player, the tutorial and the trampolines. Files
// come from memory first, then from the real assets (the panel animator).
#pragma once

#include "../platform/EngineFixture.hpp"

#include "characters/PlayerController.hpp"
#include "flow/ConfettiComplexController.hpp"
#include "flow/FlowTypes.hpp"
#include "flow/GameController.hpp"
#include "flow/GameSettings.hpp"
#include "flow/PanelGame.hpp"
#include "flow/PanelLose.hpp"
#include "flow/PanelStartGame.hpp"
#include "flow/PanelWin.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "flow/UIController.hpp"
#include "guidance/IOnboarding.hpp"
#include "park/TrampolineController.hpp"
#include "platform/animation/Animation.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace flow_test
{
using namespace platform;

// The player as the level controller sees it: a coin list and the active switch.
class FakePlayer : public PlayerController
{
public:
    // The arguments of ActivateMovement in call order, so a test can check both the values and how
    // often it was called.
    std::vector<bool> movementSwitches;

    // These overrides do not call the base class, so the fake runs none of its code for creation,
    // movement or camera offset.
    void onCreated() override {}
    void Move() override {}
    void ActivateMovement(bool isActive) override { movementSwitches.push_back(isActive); }
    void SetCameraOffset(float) override {}
};

// Both a component and the tutorial interface: BuildLevel only puts it on the controller's object
// and never assigns it, so the controller has to find it there.
class FakeOnboarding : public Component, public IOnboarding
{
public:
    int starts = 0;
    void StartOnboarding() override { ++starts; }
};

// A trampoline whose purchase the test finishes by hand.
class FakeTrampoline : public TrampolineController
{
public:
    void onCreated() override {}
    // The switch is set before the event is raised, so a listener that reads the trampoline during
    // the event already sees it as bought. Calling it again raises the event again, which tests
    // use for repeated purchases.
    void FinishPurchase()
    {
        isActive = true;
        OnBought.Invoke();
    }
};

class FlowTest : public testing_support::EngineTest
{
protected:
    std::map<std::string, std::string> files;
    // BuildLevel hands this same object to the store, so a test can change the values before
    // building. Scenes loaded from LevelFile name a settings file instead and do not use it.
    std::shared_ptr<GameSettings> settings = std::make_shared<GameSettings>();

    FlowTest()
    {
        // Tests add to `files` after this constructor has run, so the reader has to see later
        // changes to the map.
        engine.Assets().SetFileReader(
            AssetDatabase::MemoryReader(files, AssetDatabase::DiskReader(TP_SOURCE_ASSETS)));
        RegisterFlowTypes(engine.Assets().Types());
        // Fits a build list with one other scene at index 0 and three levels at 1 to 3.
        settings->countLevels = 3;
        settings->offsetCountScene = 1;
    }

    std::shared_ptr<AnimatorController> PanelAnimator()
    {
        std::string error;
        auto c = engine.Assets().LoadAsset<AnimatorController>("animators/Panel.json", error);
        EXPECT_TRUE(c) << error;
        return c;
    }

    // A panel object with the companions it looks up; inside a batch, so that its creation hook
    // sees the designed switches.
    template <class P>
    P& MakePanel(const std::string& name, bool interactable = true, bool blocksRaycasts = true)
    {
        // The panel component goes on last, so the group and the animator it looks up are already
        // on the object.
        GameObject& o = Make(name);
        auto& group = o.AddComponent<CanvasGroup>();
        group.interactable = interactable;
        group.blocksRaycasts = blocksRaycasts;
        o.AddComponent<Animator>().SetController(PanelAnimator());
        return o.AddComponent<P>();
    }
    Text& MakeText(const std::string& name, GameObject& parent)
    {
        return Make(name, &parent.transform()).AddComponent<Text>();
    }
    Button& MakeButton(const std::string& name, GameObject& parent)
    {
        return Make(name, &parent.transform()).AddComponent<Button>();
    }

    // Reads the animator's switch, not what is drawn, so a test sees a change of panel at once
    // without waiting for an animation. The panel must have found its animator first.
    static bool Shown(const BasePanel& panel) { return panel.animator->GetBool(panel.HashAnimShow); }
    static const CanvasGroup& Group(const BasePanel& panel) { return *panel.canvasGroup; }
};

// The whole level controller with its companions, created the way a scene load creates them.
class LevelTest : public FlowTest
{
protected:
    // Null until BuildLevel sets them; `onboarding` stays null when its option is off.
    PanelStartGame* start = nullptr;
    PanelGame* game = nullptr;
    PanelWin* win = nullptr;
    PanelLose* lose = nullptr;
    UIController* ui = nullptr;
    PlayerPrefsController* prefs = nullptr;
    FakeOnboarding* onboarding = nullptr;
    GameController* controller = nullptr;
    FakePlayer* player = nullptr;
    ConfettiComplexController* confetti = nullptr;
    // BuildLevel appends here, so a test that builds more than one level must clear the list in
    // between.
    std::vector<FakeTrampoline*> trampolines;

    struct Options
    {
        int trampolines = 2;
        bool onboarding = true;
    };

    void BuildLevel(Options options)
    {
        // The batch stays open until the last reference is assigned. Components are added first
        // and wired afterwards, and creation hooks that ran in between would find empty fields.
        scene().BeginBatch();
        start = &MakePanel<PanelStartGame>("PanelStartGame");
        start->buttonTapToStart = &MakeButton("TapToStart", start->gameObject());
        start->textLevel = &MakeText("Level", start->gameObject());
        game = &MakePanel<PanelGame>("PanelGame");
        game->textCountCoins = &MakeText("Coins", game->gameObject());
        win = &MakePanel<PanelWin>("PanelWin");
        win->buttonContinue = &MakeButton("Continue", win->gameObject());
        win->textLevel = &MakeText("Level", win->gameObject());
        lose = &MakePanel<PanelLose>("PanelLose");
        lose->buttonRestart = &MakeButton("Restart", lose->gameObject());
        ui = &Make("UI").AddComponent<UIController>();
        ui->panelStartGame = start;
        ui->panelGame = game;
        ui->panelWin = win;
        ui->panelLose = lose;

        GameObject& confettiObject = Make("Confetti");
        // Inactive from the start, as in the scene file, so that a test can tell when the confetti
        // gets switched on.
        confettiObject.SetActive(false);
        confetti = &confettiObject.AddComponent<ConfettiComplexController>();
        // Walks the addresses of the two fields, so each gets a particle system of its own.
        for (auto* slot : {&confetti->_common, &confetti->_firstExplose})
        {
            auto& ps = Make("Burst", &confettiObject.transform()).AddComponent<ParticleSystem>();
            // Otherwise activating the parent could start both systems by itself, and IsPlaying
            // would say nothing about the controller's timing.
            ps.playOnAwake = false;
            *slot = &ps;
        }
        confetti->_delayFirstExplose = 0.3f;

        player = &Make("Player").AddComponent<FakePlayer>();
        for (int i = 0; i < options.trampolines; ++i)
            trampolines.push_back(&Make("Trampoline" + std::to_string(i)).AddComponent<FakeTrampoline>());

        // The store and the optional tutorial share the controller's object and are added before
        // it, since the controller is given no reference to either.
        GameObject& level = Make("GameController");
        prefs = &level.AddComponent<PlayerPrefsController>();
        prefs->gameSettings = settings;
        if (options.onboarding)
            onboarding = &level.AddComponent<FakeOnboarding>();
        controller = &level.AddComponent<GameController>();
        controller->uiController = ui;
        controller->_confetti = confetti;
        controller->player = player;
        scene().EndBatch(true);
    }
};
} // namespace flow_test
