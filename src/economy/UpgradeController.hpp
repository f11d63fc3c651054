// The upgrade zone: while the player stands in it the upgrade panel is up, and the panel's three
// buttons buy worker speed, one more worker and one more jump point on a trampoline. Upgrades
// last for the level; only the coins paid for them are gone for good.
#pragma once

#include "common/Handle.hpp"
#include "economy/PanelUpgrade.hpp"
#include "platform/scene/Component.hpp"

#include <memory>
#include <vector>

class PanelGame;
class PlayerPrefsController;
class WorkersController;
class SettingsCharacter;
class TrampolineController;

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
    bool isActivate = false;

    bool IsActivate() const { return isActivate; }

    void onCreated() override;
    void onStarted() override;
    void onVolumeEnter(platform::Collider& other) override;
    void onVolumeExit(platform::Collider& other) override;

    void BuyWorkerSpeed();
    void BuyWorker();
    void BuyTrampolineCapacity();

private:
    // Pays the item's current price and moves it one level up; false, changing nothing, at the
    // maximum or when the balance is short.
    bool Pay(PanelUpgrade::ItemUpgrade& item);
};
