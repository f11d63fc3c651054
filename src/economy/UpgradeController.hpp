// The upgrade zone: while the player stands on it the upgrade panel is up, and the panel's three
// buttons buy worker speed, one more worker and one more jump point on a trampoline. Upgrades
// last for the level; only the coins paid for them are gone for good.
//
// "Stands on" means the player's feet are over the zone's footprint: an inflated player's
// collider grows far wider than its body, and it would otherwise open the panel walking past.
#pragma once

#include "common/Handle.hpp"
#include "economy/PanelUpgrade.hpp"
#include "platform/assets/Asset.hpp"
#include "platform/scene/Component.hpp"

#include <memory>
#include <vector>

class PanelGame;
class PlayerController;
class PlayerPrefsController;
class WorkersController;
class SettingsCharacter;
class TrampolineController;

// How often each upgrade was bought in the level.
struct UpgradeLevels
{
    int workerSpeed = 0;
    int workers = 0;
    int trampolineCapacity = 0;
    bool operator==(const UpgradeLevels&) const = default;
};

class UpgradeController : public platform::Component
{
public:
    Ref<PanelUpgrade> panelUpgrade;
    Ref<PanelGame> panelGame;
    Ref<PlayerPrefsController> playerPrefs;
    Ref<WorkersController> workersController;
    // The asset the workers' movement reads, so raising its speed reaches every worker.
    std::shared_ptr<SettingsCharacter> workerSettings;
    // In order of preference for the capacity upgrade.
    std::vector<Ref<TrampolineController>> trampolineControllers;
    // Played where the player stands when a purchase goes through; optional.
    platform::TemplateRef celebration;
    bool isActivate = false;

    bool IsActivate() const { return isActivate; }

    void onCreated() override;
    void onStarted() override;
    void onVolumeEnter(platform::Collider& other) override;
    void onVolumeStay(platform::Collider& other) override;
    void onVolumeExit(platform::Collider& other) override;
    // While the panel is up its cards follow the balance.
    void onFrame() override;

    void BuyWorkerSpeed();
    void BuyWorker();
    void BuyTrampolineCapacity();

    UpgradeLevels Levels() const;
    // Puts the panel's items at these levels (each from 0 to its number of prices) and the
    // workers' speed with them, paying nothing: for a park restored from its file. The workers
    // and the trampolines' jump points are restored by their own controllers.
    void Restore(const UpgradeLevels& levels);

private:
    // Pays the item's current price and moves it one level up; false, changing nothing, at the
    // maximum or when the balance is short.
    bool Pay(PanelUpgrade::ItemUpgrade& item);
    void SaveAfterPurchase();
    // Opens or closes the panel as the player's feet are on the footprint or not.
    void Follow(platform::Collider& other);
    void Show(bool show);
    void ShowAffordable();
    // The card pops and the celebration plays at the player.
    void Celebrate(PanelUpgrade::ItemUpgrade& item);

    Ref<PlayerController> player_;
};
