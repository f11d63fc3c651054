/*
 * Binds the level-flow classes to the names that data files use for them, one chain of calls per
 * type. A chain lists the fields that data may set, and a qualifier such as Required or Min
 * applies to the field named just before it. Checks look at the object holding the component and
 * return a message, or an empty string when they find nothing wrong. Members that components fill
 * in themselves, such as BasePanel's canvasGroup and animator, are not listed.
 */
#include "flow/FlowTypes.hpp"

#include "characters/PlayerController.hpp"
#include "flow/BasePanel.hpp"
#include "flow/CameraController.hpp"
#include "flow/ConfettiComplexController.hpp"
#include "flow/GameController.hpp"
#include "flow/GameSettings.hpp"
#include "flow/LevelLoader.hpp"
#include "flow/PanelGame.hpp"
#include "flow/PanelKeys.hpp"
#include "flow/PanelLose.hpp"
#include "flow/PanelMain.hpp"
#include "flow/PanelPause.hpp"
#include "flow/PanelSettings.hpp"
#include "flow/PanelStartGame.hpp"
#include "flow/PanelWin.hpp"
#include "flow/PauseController.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "flow/UIController.hpp"
#include "platform/animation/Animator.hpp"
#include "platform/assets/Registry.hpp"
#include "platform/render/FollowCamera.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/RectTransform.hpp"

namespace
{
// Companions a component looks up on its own object when it is created: missing, they would
// only show up as a crash once the level runs.
template <class T>
std::string NeedsCanvasGroupAndAnimator(const T& panel)
{
    // BasePanel::onCreated reads the group's switches straight after looking it up, so it has to
    // be there by then. A panel lacking both companions is reported for the group alone.
    if (!panel.gameObject().template GetComponent<platform::CanvasGroup>())
        return "a panel needs a CanvasGroup on its object";
    // BasePanel::Activate relies on the animator at each show and hide to set IsShow.
    if (!panel.gameObject().template GetComponent<platform::Animator>())
        return "a panel needs an Animator on its object";
    return "";
}
} // namespace

void RegisterFlowTypes(platform::Registry& registry)
{
    // An asset, not a component: PlayerPrefsController and LevelLoader below each refer to one
    // through a required field.
    registry.AddAsset<GameSettings>("GameSettings")
        .Field("countLevels", &GameSettings::countLevels)
        .Field("offsetCountScene", &GameSettings::offsetCountScene);
    registry.AddComponent<PlayerPrefsController>("PlayerPrefsController")
        .Field("gameSettings", &PlayerPrefsController::gameSettings)
        .Required();
    registry.AddComponent<LevelLoader>("LevelLoader")
        .Field("gameSettings", &LevelLoader::gameSettings)
        .Required();

    // The buttons and the panel are required, while the three text labels may be left out. The
    // panel is a field of its own here, and the companion check used for the panels below is not
    // applied.
    registry.AddComponent<PanelSettings>("PanelSettings")
        .Field("buttonOpen", &PanelSettings::buttonOpen)
        .Required()
        .Field("panel", &PanelSettings::panel)
        .Required()
        .Field("buttonSound", &PanelSettings::buttonSound)
        .Required()
        .Field("buttonMusic", &PanelSettings::buttonMusic)
        .Required()
        .Field("buttonVibration", &PanelSettings::buttonVibration)
        .Required()
        .Field("buttonClose", &PanelSettings::buttonClose)
        .Required()
        .Field("textSound", &PanelSettings::textSound)
        .Field("textMusic", &PanelSettings::textMusic)
        .Field("textVibration", &PanelSettings::textVibration);
    registry.AddComponent<PanelStartGame>("PanelStartGame")
        .Field("buttonTapToStart", &PanelStartGame::buttonTapToStart)
        .Required()
        .Field("textLevel", &PanelStartGame::textLevel)
        .Required()
        .Check(NeedsCanvasGroupAndAnimator<PanelStartGame>);
    registry.AddComponent<PanelGame>("PanelGame")
        .Field("textCountCoins", &PanelGame::textCountCoins)
        .Required()
        .Check(NeedsCanvasGroupAndAnimator<PanelGame>);
    registry.AddComponent<PanelWin>("PanelWin")
        .Field("buttonContinue", &PanelWin::buttonContinue)
        .Required()
        .Field("textLevel", &PanelWin::textLevel)
        .Required()
        .Check(NeedsCanvasGroupAndAnimator<PanelWin>);
    registry.AddComponent<PanelLose>("PanelLose")
        .Field("buttonRestart", &PanelLose::buttonRestart)
        .Required()
        .Check(NeedsCanvasGroupAndAnimator<PanelLose>);
    // Has no fields for data to set, so the companion check is all there is to register.
    registry.AddComponent<PanelMain>("PanelMain").Check(NeedsCanvasGroupAndAnimator<PanelMain>);
    registry.AddComponent<PanelPause>("PanelPause")
        .Field("buttonResume", &PanelPause::buttonResume)
        .Required()
        .Field("buttonRow", &PanelPause::buttonRow)
        .Field("spacing", &PanelPause::spacing)
        .Min(0)
        .Check(NeedsCanvasGroupAndAnimator<PanelPause>);
    // The settings button and the settings reference are optional, so a scene can have a pause
    // without them.
    registry.AddComponent<PauseController>("PauseController")
        .Field("panelPause", &PauseController::panelPause)
        .Required()
        .Field("buttonPause", &PauseController::buttonPause)
        .Required()
        .Field("buttonSettings", &PauseController::buttonSettings)
        .Field("settings", &PauseController::settings)
        .Operation("Pause", &PauseController::Pause)
        .Operation("Resume", &PauseController::Resume);
    registry.AddComponent<PanelKeys>("PanelKeys").Field("buttons", &PanelKeys::buttons);

    // The strings are what data files write, so changing one here breaks the files that use it,
    // while renaming only the enumerator does not.
    registry.AddEnum<UIController::Panels>("Panels", {{"StartGame", UIController::Panels::StartGame},
                                                      {"Game", UIController::Panels::Game},
                                                      {"Win", UIController::Panels::Win},
                                                      {"Lose", UIController::Panels::Lose}});
    // GameController shows all four of these panels over a level and also wires up the buttons of
    // the start and win panels, so none may be missing.
    registry.AddComponent<UIController>("UIController")
        .Field("panelStartGame", &UIController::panelStartGame)
        .Required()
        .Field("panelGame", &UIController::panelGame)
        .Required()
        .Field("panelWin", &UIController::panelWin)
        .Required()
        .Field("panelLose", &UIController::panelLose)
        .Required()
        .Operation("ShowPanel", &UIController::ShowPanel);

    // The preferences and onboarding references are not fields, because GameController::onCreated
    // looks both up on its own object.
    registry.AddComponent<GameController>("GameController")
        .Field("uiController", &GameController::uiController)
        .Required()
        .Field("_confetti", &GameController::_confetti)
        .Required()
        .Field("player", &GameController::player)
        .Required()
        .Check(
            [](const GameController& game) -> std::string
            {
                // Only the preferences are checked: onCreated hands them to the UI controller and
                // the coin count is read from them at the start, whereas StartGame carries on
                // without an onboarding.
                if (!game.gameObject().GetComponent<PlayerPrefsController>())
                    return "a GameController needs a PlayerPrefsController on its object";
                return "";
            });

    // The transposerPlayerCamera member is left out because onCreated overwrites it with
    // playerCamera.
    registry.AddComponent<CameraController>("CameraController")
        .Field("playerCamera", &CameraController::playerCamera)
        .Required()
        .Field("defaultFollowOffset", &CameraController::defaultFollowOffset)
        .Field("endFollowOffset", &CameraController::endFollowOffset);
    // A delay of 0 is accepted; a negative one is out of range.
    registry.AddComponent<ConfettiComplexController>("ConfettiComplexController")
        .Field("_common", &ConfettiComplexController::_common)
        .Required()
        .Field("_firstExplose", &ConfettiComplexController::_firstExplose)
        .Required()
        .Field("_delayFirstExplose", &ConfettiComplexController::_delayFirstExplose)
        .Min(0);
}
