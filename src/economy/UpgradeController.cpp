#include "economy/UpgradeController.hpp"

#include "characters/PlayerController.hpp"
#include "characters/SettingsCharacter.hpp"
#include "economy/PanelUpgrade.hpp"
#include "economy/UpgradeStats.hpp"
#include "flow/PanelGame.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "park/TrampolineController.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/ui/Button.hpp"
#include "workers/WorkersController.hpp"

namespace
{
// Each speed level adds this to the workers' current speed.
constexpr float SpeedStep = 0.2f;

bool IsPlayer(platform::Collider& other)
{
    return other.gameObject().GetComponent<PlayerController>() != nullptr;
}
} // namespace

void UpgradeController::onCreated()
{
    // The settings asset outlives the level: a new level starts from the designed speed.
    workerSettings->ResetSpeed();
}

void UpgradeController::onStarted()
{
    PanelUpgrade& panel = *panelUpgrade;
    panel.WorkerSpeed().button->OnClick().AddListener([this] { BuyWorkerSpeed(); });
    panel.WorkerSpeed().Init();
    panel.Workers().button->OnClick().AddListener([this] { BuyWorker(); });
    panel.Workers().Init();
    panel.TrampolineCapacity().button->OnClick().AddListener([this] { BuyTrampolineCapacity(); });
    panel.TrampolineCapacity().Init();
    // The panel is designed interactable so that showing it can restore that; until the player
    // walks in it must be hidden, or taps on its invisible buttons would buy.
    panel.Activate(isActivate);
}

void UpgradeController::onVolumeEnter(platform::Collider& other)
{
    if (!IsPlayer(other))
        return;
    isActivate = true;
    panelUpgrade->Activate(true);
}

void UpgradeController::onVolumeExit(platform::Collider& other)
{
    if (!IsPlayer(other))
        return;
    isActivate = false;
    panelUpgrade->Activate(false);
}

bool UpgradeController::Pay(PanelUpgrade::ItemUpgrade& item)
{
    if (item.IsMax())
        return false;
    PlayerPrefsController& prefs = *playerPrefs;
    const int price = item.Price();
    if (prefs.CountCoin() < price)
        return false;
    prefs.AddCountCoin(-price);
    panelGame->SetTextCountCoins(prefs.CountCoin());
    item.Buy();
    return true;
}

void UpgradeController::BuyWorkerSpeed()
{
    if (!Pay(panelUpgrade->WorkerSpeed()))
        return;
    ++UpgradeStats::upgradesBought.workerSpeed;
    workerSettings->SetSpeed(workerSettings->Speed() + SpeedStep);
    workersController->UpdateSpeedWorkers();
}

void UpgradeController::BuyWorker()
{
    if (!Pay(panelUpgrade->Workers()))
        return;
    ++UpgradeStats::upgradesBought.workers;
    // At the spawner's maximum the coins are gone and no worker comes: the price list should be
    // no longer than the maximum.
    workersController->CreateNewWorker();
}

void UpgradeController::BuyTrampolineCapacity()
{
    if (!Pay(panelUpgrade->TrampolineCapacity()))
        return;
    ++UpgradeStats::upgradesBought.trampolineCapacity;
    // The raise comes before the bought test: a trampoline not bought yet keeps a point it was
    // just given, and the pass goes on to the next one.
    for (const Ref<TrampolineController>& ref : trampolineControllers)
    {
        TrampolineController* t = ref.Get();
        if (t && t->TryUpgradePointsJump() && t->IsActive())
            return;
    }
    for (const Ref<TrampolineController>& ref : trampolineControllers)
    {
        TrampolineController* t = ref.Get();
        if (t && t->TryUpgradePointsJump())
            return;
    }
}
