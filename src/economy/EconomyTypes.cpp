/*
 * Describes the economy's components to the registry: the names of their fields, which of them are
 * required, the ranges they must keep and the checks that need more than one value. A constraint
 * applies to the field named just before it, so moving a line within a chain changes what it
 * guards. Some bounds protect arithmetic elsewhere: CoinField divides by `spacing`, which
 * therefore starts at 0.01, and with the greatest depth a row comes to about a million coins, well
 * within an int.
 */
#include "economy/EconomyTypes.hpp"

#include "characters/SettingsCharacter.hpp"
#include "economy/Coin.hpp"
#include "economy/CoinField.hpp"
#include "economy/PanelUpgrade.hpp"
#include "economy/ParkKeeper.hpp"
#include "economy/UpgradeController.hpp"
#include "economy/UpgradeFocus.hpp"
#include "flow/GameController.hpp"
#include "flow/PanelGame.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "park/TrampolineController.hpp"
#include "platform/animation/Animator.hpp"
#include "platform/assets/Registry.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/Joystick.hpp"
#include "platform/ui/RectTransform.hpp"
#include "workers/WorkersController.hpp"

#include <string>

// The record for a single upgrade card comes first, then the panel whose three fields are of that
// type, then the components that work with the panel, and the coins last.
void RegisterEconomyTypes(platform::Registry& registry)
{
    // Upgrades: the zone and its panel.
    {
        using ItemUpgrade = PanelUpgrade::ItemUpgrade;
        // `index` is left out on purpose: every level starts each upgrade at its first price.
        registry.AddRecord<ItemUpgrade>("ItemUpgrade")
            .Field("button", &ItemUpgrade::button)
            .Required()
            .Field("textLevel", &ItemUpgrade::textLevel)
            .Required()
            .Field("textPrice", &ItemUpgrade::textPrice)
            .Required()
            // The price label shows the first price from the start, so there must be one.
            .Field("prices", &ItemUpgrade::prices)
            .Required()
            .NonEmpty()
            .Min(0);
        // All three cards are required because ParkKeeper reads the number of prices of every one
        // of them when it judges a stored park.
        registry.AddComponent<PanelUpgrade>("PanelUpgrade")
            .Field("workerSpeed", &PanelUpgrade::workerSpeed)
            .Required()
            .Field("workers", &PanelUpgrade::workers)
            .Required()
            .Field("trampolineCapacity", &PanelUpgrade::trampolineCapacity)
            .Required()
            .Check(
                [](const PanelUpgrade& panel) -> std::string
                {
                    // Looked up on creation and used without a check when the player walks in.
                    if (!panel.gameObject().GetComponent<platform::CanvasGroup>())
                        return "a panel needs a CanvasGroup on its object";
                    if (!panel.gameObject().GetComponent<platform::Animator>())
                        return "a panel needs an Animator on its object";
                    // An empty text means the check passed; anything else is the message that says
                    // what is wrong.
                    return "";
                });
        // None of the fields is required, so joystick, cards and frame may be left unset. The
        // margin may not be negative, and the component has to share its object with the panel.
        registry.AddComponent<UpgradeFocus>("UpgradeFocus")
            .Field("joystick", &UpgradeFocus::joystick)
            .Field("cards", &UpgradeFocus::cards)
            .Field("focusFrame", &UpgradeFocus::focusFrame)
            .Field("focusMargin", &UpgradeFocus::focusMargin)
            .Min(0)
            .Check(
                [](const UpgradeFocus& focus) -> std::string
                {
                    if (!focus.gameObject().GetComponent<PanelUpgrade>())
                        return "an UpgradeFocus needs a PanelUpgrade on its object";
                    return "";
                });
        // `celebration` alone may be left out. ParkKeeper reaches the cards through `panelUpgrade`
        // and stores nothing while that reference is empty.
        registry.AddComponent<UpgradeController>("UpgradeController")
            .Field("panelUpgrade", &UpgradeController::panelUpgrade)
            .Required()
            .Field("panelGame", &UpgradeController::panelGame)
            .Required()
            .Field("playerPrefs", &UpgradeController::playerPrefs)
            .Required()
            .Field("workersController", &UpgradeController::workersController)
            .Required()
            .Field("workerSettings", &UpgradeController::workerSettings)
            .Required()
            .Field("trampolineControllers", &UpgradeController::trampolineControllers)
            .Required()
            .Field("celebration", &UpgradeController::celebration);
    }
    // ParkKeeper subscribes through `game` and reads `playerPrefs` on start without testing
    // either, so both have to be set. Its list of trampoline zones is not a field here, since it
    // gathers them from the scene itself.
    registry.AddComponent<ParkKeeper>("ParkKeeper")
        .Field("playerPrefs", &ParkKeeper::playerPrefs)
        .Required()
        .Field("game", &ParkKeeper::game)
        .Required()
        .Field("upgrade", &ParkKeeper::upgrade)
        .Required()
        .Field("workersController", &ParkKeeper::workersController)
        .Required();
    // The current tween, full size and the physics lookups are run-time state.
    registry.AddComponent<CoinField>("CoinField")
        .Field("coinTemplate", &CoinField::coinTemplate)
        .Required()
        .Field("count", &CoinField::count)
        .Min(0)
        .Field("spacing", &CoinField::spacing)
        .Range(0.01, 100)
        .Field("depth", &CoinField::depth)
        .Range(0.01, 10000);
    // `spin` may stay unset, in which case the coin turns its own transform. A `durationAnim` of 0
    // is allowed as well, and a pick-up then arrives without any flight.
    registry.AddComponent<Coin>("Coin")
        .Field("countPrice", &Coin::countPrice)
        .Min(0)
        .Field("durationAnim", &Coin::durationAnim)
        .Min(0)
        .Field("jumpPower", &Coin::jumpPower)
        .Min(0)
        .Field("minMaxRadius", &Coin::minMaxRadius)
        .Range(0, 30)
        .Field("landedAtStart", &Coin::landedAtStart)
        .Field("spin", &Coin::spin)
        .Check(
            [](const Coin& c) -> std::string {
                // Compares the two halves of one field, which a range on the field cannot do.
                // Spawn passes them as the lower and upper end of a random draw: (1, 3) is
                // accepted, (2, 2) gives a fixed distance, and (3, 1) is refused.
                return c.minMaxRadius.x <= c.minMaxRadius.y ? "" : "minMaxRadius must be (minimum, maximum)";
            });
}
