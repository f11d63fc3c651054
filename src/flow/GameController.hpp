// The controller of one level scene. It wires the panels to the game when the level starts,
// starts play at the tap on the start panel, books every coin the player picks up (or a purchase
// zone takes) into the persistent balance, and goes on to the next level's scene from the win
// panel.
//
// The level is won once every trampoline of the scene is bought and its purchase animation has
// finished; the win then runs once and stops the player, so it does not walk on under the win
// panel. Nothing loses a level: LoseGame is there for a lose condition yet to come.
//
// Its scene object also carries the PlayerPrefsController, the park's keeper (which clears the
// park once the level is won or lost), the tutorial (IOnboarding) and the visitor spawner.
#pragma once

#include "common/Event.hpp"
#include "common/Handle.hpp"
#include "park/IWallet.hpp"
#include "platform/scene/Component.hpp"

#include <vector>

class ConfettiComplexController;
class IOnboarding;
class PlayerController;
class PlayerPrefsController;
class TrampolineController;
class UIController;

class GameController : public platform::Component, public IWallet
{
public:
    Ref<UIController> uiController;
    Ref<ConfettiComplexController> _confetti;
    Ref<PlayerController> player;
    Ref<IOnboarding> onboardingController;
    Ref<PlayerPrefsController> playerPrefsController;

    // The subscription to the player's coins, held while enabled.
    EventToken pickUpCoinToken;
    // Every trampoline of the scene, found on start; the level is won when all are bought.
    std::vector<Ref<TrampolineController>> trampolines;
    bool isWon = false;
    // The lose panel is up: its restart plays the level again from nothing.
    bool isLost = false;
    // Raised once play has begun at the start tap, after the player is switched on.
    Event<> OnStartGame;

    // Finds the store and the tutorial on its own object and hands the store to the panels.
    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;
    // Shows the start panel and hooks up the start and continue buttons.
    void onStarted() override;

    // `count` may be negative; nothing keeps the balance from going below zero.
    void PickUpCoin(int count) override;
    int GetCountCoin() const override;
    void SaveProgress() override;
    void StartGame();

    bool IsWon() const { return isWon; }
    bool IsLost() const { return isLost; }

private:
    // A trampoline finished its purchase: win once every one is bought.
    void OnTrampolineBought();
    void WinGame();
    void LoseGame();
    // Loads the scene of the level the store holds now.
    void Continue();
};
