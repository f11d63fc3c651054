// The park of the level in play, kept in `park.json` beside the preferences so that closing the
// game (or the system ending it) mid-level takes nothing back: the price still due on each
// trampoline's zone (0 once bought), each trampoline's jump points, the upgrade levels and the
// workers hired. The coins and the level stay in the preferences, as before.
//
// - The file is the engine's document store (Engine::Document): it is written with the
//   preferences, at most once a second of play, at once after a purchase or an upgrade
//   (Engine::FlushStores), at a pause, at a scene load and at shutdown.
// - When the level's scene loads, a park of this level and scene, of this format and with values
//   in range, is restored: bought trampolines stand bought without their purchase animation, the
//   upgrades are at their levels and the workers are back at work. Any other park (another level,
//   an older format, a value out of range) is ignored with one warning and the level starts
//   fresh; a file the store could not read or parse has already had its warning.
// - A win (and the restart of a lost level) clears the park, so the next level, and the level
//   played again, start fresh.
//
// Only the scene of the stored level keeps a park: another one played out of turn (a test,
// `--scene`) starts fresh and leaves the stored level's park as it is.
//
// One per level scene, with references to the level's store and controllers.
#pragma once

#include "common/Event.hpp"
#include "common/Handle.hpp"
#include "platform/scene/Component.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform
{
class PreferencesStore;
}
class GameController;
class PlayerPrefsController;
class TrampolineBuy;
class UpgradeController;
class WorkersController;

class ParkKeeper : public platform::Component
{
public:
    Ref<PlayerPrefsController> playerPrefs;
    Ref<GameController> game;
    Ref<UpgradeController> upgrade;
    Ref<WorkersController> workersController;

    static constexpr const char* FileName = "park.json";
    // Raised whenever what the file holds changes meaning; an older park is not restored.
    static constexpr int Format = 1;

    void onCreated() override;
    void onStarted() override;
    void onEnabled() override;
    void onDisabled() override;
    void onLateFrame() override;

    using Values = std::map<std::string, int>;
    // The park as the file holds it: empty once the level is won or lost.
    Values Snapshot() const;

private:
    // Restores the park the store holds, when it is this level's; false otherwise.
    bool Restore();
    // Why `park` cannot be restored in this scene; empty when it can.
    std::string Refusal(const Values& park) const;
    // Puts the current park in the store, which writes it when it changed.
    void Keep();
    // Everything the snapshot is made from, flat: an equal fingerprint makes an equal snapshot,
    // so a frame in which nothing was bought compares a few numbers instead of building a map.
    void Fingerprint(std::vector<int>& out) const;

    // Every purchase zone of the scene, in scene order.
    std::vector<Ref<TrampolineBuy>> zones_;
    EventToken flushToken_;
    EventToken startToken_;
    // The restore has run: from now on the store holds this scene's park.
    bool ready_ = false;
    // The fingerprint of the park last put in the store, and the store's change count just after.
    std::vector<int> kept_;
    std::vector<int> scratch_;
    const platform::PreferencesStore* keptStore_ = nullptr;
    uint64_t keptChanges_ = 0;
};
