#include "flow/GameController.hpp"

#include "characters/PlayerController.hpp"
#include "flow/ConfettiComplexController.hpp"
#include "flow/PanelGame.hpp"
#include "flow/PanelStartGame.hpp"
#include "flow/PanelWin.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "flow/UIController.hpp"
#include "guidance/IOnboarding.hpp"
#include "park/TrampolineController.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/Button.hpp"

#include <algorithm>

void GameController::onCreated()
{
    playerPrefsController = GetComponent<PlayerPrefsController>();
    onboardingController = GetComponent<IOnboarding>();
    uiController->SetPlayerPrefsController(playerPrefsController.Get());
}

void GameController::onEnabled()
{
    Ref<GameController> self(this);
    pickUpCoinToken = player->OnPickUpCoin.Subscribe(
        [self](int count)
        {
            if (GameController* game = self.Get())
                game->PickUpCoin(count);
        });
}

void GameController::onDisabled()
{
    // The player may already be gone when the whole scene is torn down.
    if (PlayerController* p = player.Get())
        p->OnPickUpCoin.Unsubscribe(pickUpCoinToken);
}

void GameController::onStarted()
{
    uiController->ShowPanel(UIController::Panels::StartGame);
    // Every level scene has its own game controller; the unload of the last one stopped its music.
    GetEngine().Audio().Play("Music");

    // Buttons keep their listeners for as long as they live; the listeners hold no raw pointer.
    Ref<GameController> self(this);
    uiController->PanelStartGame()->ButtonTapToStart()->OnClick().AddListener(
        [self]
        {
            if (GameController* game = self.Get())
                game->StartGame();
        });
    uiController->PanelWin()->ButtonContinue()->OnClick().AddListener(
        [self]
        {
            if (GameController* game = self.Get())
                game->Continue();
        });

    uiController->PanelGame()->SetTextCountCoins(playerPrefsController->CountCoin());

    for (TrampolineController* trampoline : GetScene().FindObjectsOfType<TrampolineController>())
    {
        trampolines.emplace_back(trampoline);
        trampoline->OnBought.Subscribe(
            [self]
            {
                if (GameController* game = self.Get())
                    game->OnTrampolineBought();
            });
    }
}

void GameController::PickUpCoin(int count)
{
    playerPrefsController->AddCountCoin(count);
    uiController->PanelGame()->SetTextCountCoins(playerPrefsController->CountCoin());
}

int GameController::GetCountCoin() const
{
    return playerPrefsController->CountCoin();
}

void GameController::SaveProgress()
{
    playerPrefsController->Save();
}

void GameController::StartGame()
{
    uiController->ShowPanel(UIController::Panels::Game);
    player->SetIsActive(true);
    // A level may come without a tutorial; play then simply starts.
    if (IOnboarding* onboarding = onboardingController.Get())
        onboarding->StartOnboarding();
    OnStartGame.Invoke();
}

void GameController::OnTrampolineBought()
{
    if (isWon || trampolines.empty())
        return;
    // A trampoline destroyed since the start can no longer be bought, so it does not hold the
    // level back.
    const bool allBought =
        std::all_of(trampolines.begin(), trampolines.end(),
                    [](const Ref<TrampolineController>& t) { return !t || t->IsActive(); });
    if (!allBought)
        return;
    isWon = true;
    WinGame();
}

void GameController::WinGame()
{
    GetEngine().Audio().Play("Win");
    uiController->ShowPanel(UIController::Panels::Win);
    playerPrefsController->AddCurrentLevel();
    playerPrefsController->Save();
    _confetti->ActivateConfetti();
    // Stopped, not just left without input: a body still moving would carry on under the panel.
    player->SetIsActive(false);
    player->ActivateMovement(false);
}

void GameController::LoseGame()
{
    isLost = true;
    uiController->ShowPanel(UIController::Panels::Lose);
    player->SetIsActive(true);
}

void GameController::Continue()
{
    GetEngine().LoadScene(playerPrefsController->CurrentIndexLevel());
}
