#include "economy/UpgradeController.hpp"

#include "characters/PlayerController.hpp"
#include "characters/SettingsCharacter.hpp"
#include "economy/PanelUpgrade.hpp"
#include "economy/UpgradeStats.hpp"
#include "flow/PanelGame.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "park/TrampolineController.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/physics/Bounds.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/tween/TweenManager.hpp"
#include "platform/ui/Button.hpp"
#include "workers/WorkersController.hpp"

namespace
{
// Each speed level adds this to the workers' current speed.
constexpr float SpeedStep = 0.2f;

// A card's pop on purchase: up to this scale and back.
constexpr float PopScale = 1.15f;
constexpr float PopUp = 0.08f;
constexpr float PopDown = 0.18f;
// The celebration starts at the player's chest rather than its feet.
constexpr float CelebrationHeight = 1.0f;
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
    Follow(other);
}

void UpgradeController::onVolumeStay(platform::Collider& other)
{
    Follow(other);
}

void UpgradeController::onVolumeExit(platform::Collider& other)
{
    if (other.gameObject().GetComponent<PlayerController>())
        Show(false);
}

void UpgradeController::Follow(platform::Collider& other)
{
    PlayerController* player = other.gameObject().GetComponent<PlayerController>();
    if (!player)
        return;
    player_ = Ref<PlayerController>(player);
    // The footprint is the zone's own volume seen from above; the player's transform stands at
    // its feet, whatever its collider's size.
    const platform::Collider* zone = GetComponent<platform::Collider>();
    const Vec3 feet = player->transform().Position();
    bool on = true;
    if (zone)
    {
        const platform::Bounds b = zone->Bounds();
        on = feet.x >= b.min.x && feet.x <= b.max.x && feet.z >= b.min.z && feet.z <= b.max.z;
    }
    Show(on);
}

void UpgradeController::Show(bool show)
{
    if (show == isActivate)
        return;
    isActivate = show;
    if (show)
        ShowAffordable();
    panelUpgrade->Activate(show);
}

void UpgradeController::onFrame()
{
    if (isActivate)
        ShowAffordable();
}

void UpgradeController::ShowAffordable()
{
    PanelUpgrade* shown = panelUpgrade.Get();
    const PlayerPrefsController* prefs = playerPrefs.Get();
    if (!shown || !prefs)
        return;
    PanelUpgrade& panel = *shown;
    const int balance = prefs->CountCoin();
    for (PanelUpgrade::ItemUpgrade* item :
         {&panel.WorkerSpeed(), &panel.Workers(), &panel.TrampolineCapacity()})
        item->ShowAffordable(!item->IsMax() && item->Price() <= balance);
}

void UpgradeController::Celebrate(PanelUpgrade::ItemUpgrade& item)
{
    auto& tweens = GetEngine().Tweens();
    if (platform::Button* button = item.button.Get())
        if (platform::Transform* card = button->transform().Parent())
        {
            tweens.Kill(item.pop);
            card->SetLocalScale(Vec3(1, 1, 1));
            item.pop = tweens.Sequence()
                           .Append(tweens.Scale(*card, Vec3(PopScale, PopScale, 1), PopUp))
                           .Append(tweens.Scale(*card, Vec3(1, 1, 1), PopDown))
                           .SetLink(card)
                           .Play();
        }
    if (!celebration)
        return;
    const PlayerController* player = player_.Get();
    const Vec3 at =
        (player ? player->transform().Position() : transform().Position()) + Vec3(0, CelebrationHeight, 0);
    if (platform::GameObject* effect = platform::Instantiate(GetScene(), celebration))
        effect->transform().SetPosition(at);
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
    Celebrate(item);
    ShowAffordable();
    GetEngine().Audio().Play("UpgradeBought");
    return true;
}

void UpgradeController::SaveAfterPurchase()
{
    // After the upgrade's effect, so that the park's file holds it with the coins it cost.
    playerPrefs->Save();
}

void UpgradeController::Restore(const UpgradeLevels& levels)
{
    PanelUpgrade& panel = *panelUpgrade;
    panel.WorkerSpeed().index = levels.workerSpeed;
    panel.WorkerSpeed().Init();
    panel.Workers().index = levels.workers;
    panel.Workers().Init();
    panel.TrampolineCapacity().index = levels.trampolineCapacity;
    panel.TrampolineCapacity().Init();
    workerSettings->SetSpeed(workerSettings->Speed() + SpeedStep * static_cast<float>(levels.workerSpeed));
    workersController->UpdateSpeedWorkers();
}

UpgradeLevels UpgradeController::Levels() const
{
    PanelUpgrade& panel = *panelUpgrade;
    return {panel.WorkerSpeed().index, panel.Workers().index, panel.TrampolineCapacity().index};
}

void UpgradeController::BuyWorkerSpeed()
{
    if (!Pay(panelUpgrade->WorkerSpeed()))
        return;
    ++GetEngine().Service<UpgradeStats>().upgradesBought.workerSpeed;
    workerSettings->SetSpeed(workerSettings->Speed() + SpeedStep);
    workersController->UpdateSpeedWorkers();
    SaveAfterPurchase();
}

void UpgradeController::BuyWorker()
{
    if (!Pay(panelUpgrade->Workers()))
        return;
    ++GetEngine().Service<UpgradeStats>().upgradesBought.workers;
    // At the spawner's maximum the coins are gone and no worker comes: the price list should be
    // no longer than the maximum.
    workersController->CreateNewWorker();
    SaveAfterPurchase();
}

void UpgradeController::BuyTrampolineCapacity()
{
    if (!Pay(panelUpgrade->TrampolineCapacity()))
        return;
    ++GetEngine().Service<UpgradeStats>().upgradesBought.trampolineCapacity;
    // The raise comes before the bought test: a trampoline not bought yet keeps a point it was
    // just given, and the pass goes on to the next one.
    for (const Ref<TrampolineController>& ref : trampolineControllers)
    {
        TrampolineController* t = ref.Get();
        if (t && t->TryUpgradePointsJump() && t->IsActive())
            return SaveAfterPurchase();
    }
    for (const Ref<TrampolineController>& ref : trampolineControllers)
    {
        TrampolineController* t = ref.Get();
        if (t && t->TryUpgradePointsJump())
            return SaveAfterPurchase();
    }
    SaveAfterPurchase();
}
