/*
 * Stores the state of the running park in a preferences document and puts it back when the level
 * is started again. onStarted tries Restore and then sets `ready_`; from there on Keep stores
 * changes in late frames, on store flushes and when the component is disabled. Keep compares a
 * plain list of numbers from Fingerprint first and builds the keyed Snapshot when something
 * differs, so both have to cover the same state. Refusal checks every value Restore will use
 * before anything in the scene is changed, so a park is taken whole or not at all.
 */
#include "economy/ParkKeeper.hpp"

#include "economy/PanelUpgrade.hpp"
#include "economy/ParkStats.hpp"
#include "economy/UpgradeController.hpp"
#include "flow/GameController.hpp"
#include "flow/PanelGame.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "park/TrampolineBuy.hpp"
#include "park/TrampolineController.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "workers/WorkersController.hpp"

#include <optional>

namespace
{
// These names are what the stored document holds. Changing one makes parks stored under the old
// name fail Refusal, and their level starts fresh.
const std::string KeyFormat = "format";
const std::string KeyLevel = "level";
const std::string KeyScene = "scene";
const std::string KeyTrampolines = "trampolines";
const std::string KeyWorkerSpeed = "upgrade.workerSpeed";
const std::string KeyWorkers = "upgrade.workers";
const std::string KeyCapacity = "upgrade.trampolineCapacity";
const std::string KeyWorkersHired = "workersHired";

std::string PriceKey(size_t zone)
{
    // Zones count from 0 in the code and from 1 in the keys: zone 0 is stored as
    // "trampoline1.price".
    return "trampoline" + std::to_string(zone + 1) + ".price";
}

std::string PointsKey(size_t zone)
{
    return "trampoline" + std::to_string(zone + 1) + ".points";
}

// An absent key gives no value rather than 0, because 0 is a valid stored level or price.
std::optional<int> Find(const ParkKeeper::Values& park, const std::string& key)
{
    auto it = park.find(key);
    if (it == park.end())
        return std::nullopt;
    return it->second;
}

// Levels count purchases, so the maximum equals the number of prices: three prices allow levels 0
// to 3.
int MaxLevel(const PanelUpgrade::ItemUpgrade& item)
{
    return static_cast<int>(item.prices.size());
}
} // namespace

void ParkKeeper::onCreated()
{
    GetEngine().Service<ParkStats>() = ParkStats{};
    // The order found here numbers the zones in the stored keys, so it must not change while the
    // keeper runs.
    for (TrampolineBuy* zone : GetScene().FindObjectsOfType<TrampolineBuy>(true))
        zones_.emplace_back(zone);
}

void ParkKeeper::onEnabled()
{
    // The callback holds a reference it can test instead of a bare `this`, so a flush after the
    // keeper is gone does nothing.
    Ref<ParkKeeper> self(this);
    flushToken_ = GetEngine().OnFlushStores.Subscribe(
        [self]
        {
            if (ParkKeeper* keeper = self.Get())
                keeper->Keep();
        });
}

void ParkKeeper::onDisabled()
{
    // Stores the last state while the component is being switched off, when no further late frame
    // will do it.
    Keep();
    GetEngine().OnFlushStores.Unsubscribe(flushToken_);
    if (GameController* g = game.Get())
        g->OnStartGame.Unsubscribe(startToken_);
}

void ParkKeeper::onStarted()
{
    Ref<ParkKeeper> self(this);
    // Subscribed ahead of the level test below, so the start is also noted for a scene whose park
    // is not kept.
    startToken_ = game->OnStartGame.Subscribe(
        [self]
        {
            if (ParkKeeper* keeper = self.Get())
                keeper->GetEngine().Service<ParkStats>().started = true;
        });
    // A scene played out of turn (a test, `--scene`) is not the stored level's: it leaves that
    // level's park alone, neither taking it nor writing over it.
    if (playerPrefs->CurrentIndexLevel() != GetEngine().ActiveSceneIndex())
        return;
    GetEngine().Service<ParkStats>().parkRestored = Restore();
    // Set whether or not a park was taken. After a refusal, the Keep that follows replaces the
    // stored park with this scene's.
    ready_ = true;
    Keep();
}

void ParkKeeper::onLateFrame()
{
    Keep();
}

ParkKeeper::Values ParkKeeper::Snapshot() const
{
    // A finished level has an empty park. Keep then clears the document, and the next start finds
    // nothing to restore.
    if (game->IsWon() || game->IsLost())
        return {};
    Values park;
    park[KeyFormat] = Format;
    park[KeyLevel] = playerPrefs->currentLevel;
    park[KeyScene] = GetEngine().ActiveSceneIndex();
    park[KeyTrampolines] = static_cast<int>(zones_.size());
    for (size_t i = 0; i < zones_.size(); ++i)
    {
        const TrampolineBuy* zone = zones_[i].Get();
        // A zone that is gone leaves out its keys but still counts in the number of trampolines
        // above.
        if (!zone)
            continue;
        park[PriceKey(i)] = zone->price;
        if (const TrampolineController* t = zone->trampolineController.Get())
            park[PointsKey(i)] = t->indexPointJump;
    }
    const UpgradeLevels levels = upgrade->Levels();
    park[KeyWorkerSpeed] = levels.workerSpeed;
    park[KeyWorkers] = levels.workers;
    park[KeyCapacity] = levels.trampolineCapacity;
    park[KeyWorkersHired] = static_cast<int>(workersController->workers.size());
    return park;
}

void ParkKeeper::Keep()
{
    // Before the restore, the park in the store is the one to restore, not this scene's fresh one.
    if (!ready_)
        return;
    // While the scene is torn down its objects may go before this one: the store keeps the park
    // of the last frame that had them all.
    if (!game || !playerPrefs || !workersController || !upgrade || !upgrade->panelUpgrade)
        return;
    platform::PreferencesStore& store = GetEngine().Document(FileName);
    Fingerprint(scratch_);
    // Skips the work when the document is the same object, nobody has changed it since the last
    // call and the park's numbers are equal. The change count catches writes made to the document
    // from elsewhere.
    if (keptStore_ == &store && store.Changes() == keptChanges_ && scratch_ == kept_)
        return;
    const Values park = Snapshot();
    if (store.Values() != park)
    {
        // Cleared first so that keys the new park no longer has do not linger; for an empty park
        // this is the whole update.
        store.DeleteAll();
        for (const auto& [key, value] : park)
            store.SetInt(key, value);
    }
    // Swapping keeps the memory of both lists for reuse, which matters for something that runs in
    // every late frame.
    kept_.swap(scratch_);
    keptStore_ = &store;
    // Read after the writes above, so the keeper's own changes are not taken for someone else's
    // next time.
    keptChanges_ = store.Changes();
}

// Lists the park's numbers by position, without building keys. The 1 or 0 before a value tells a
// missing object from one whose value is 0: a zone at price 50 with its trampoline at point 2
// gives 1, 50, 1, 2. State added to Snapshot has to be added here too, or a change in it alone
// goes unnoticed.
void ParkKeeper::Fingerprint(std::vector<int>& out) const
{
    out.clear();
    if (game->IsWon() || game->IsLost())
        return;
    out.push_back(playerPrefs->currentLevel);
    out.push_back(GetEngine().ActiveSceneIndex());
    for (const Ref<TrampolineBuy>& ref : zones_)
    {
        const TrampolineBuy* zone = ref.Get();
        const TrampolineController* t = zone ? zone->trampolineController.Get() : nullptr;
        out.push_back(zone ? 1 : 0);
        out.push_back(zone ? zone->price : 0);
        out.push_back(t ? 1 : 0);
        out.push_back(t ? t->indexPointJump : 0);
    }
    const UpgradeLevels levels = upgrade->Levels();
    out.push_back(levels.workerSpeed);
    out.push_back(levels.workers);
    out.push_back(levels.trampolineCapacity);
    out.push_back(static_cast<int>(workersController->workers.size()));
}

// Returns the rest of a sentence that begins with the park file's name, or an empty text when the
// park fits. The format is tested first, because the other keys can be relied on only within a
// known format.
std::string ParkKeeper::Refusal(const Values& park) const
{
    const std::optional<int> format = Find(park, KeyFormat);
    if (!format)
        return "holds no format";
    if (*format != Format)
        return "is of format " + std::to_string(*format) + ", not " + std::to_string(Format);
    // A missing key compares unequal to any number, so a park without a level is turned down here
    // as well.
    if (Find(park, KeyLevel) != playerPrefs->currentLevel)
        return "is the park of another level";
    if (Find(park, KeyScene) != GetEngine().ActiveSceneIndex() ||
        Find(park, KeyTrampolines) != static_cast<int>(zones_.size()))
        return "is the park of another scene";
    // Both ends of the range are allowed, and a missing key is a problem of its own.
    auto inRange = [&](const std::string& key, int max) -> std::string
    {
        const std::optional<int> value = Find(park, key);
        if (!value)
            return "lacks \"" + key + "\"";
        if (*value < 0 || *value > max)
            return "holds \"" + key + "\" " + std::to_string(*value) + ", not from 0 to " +
                   std::to_string(max);
        return "";
    };
    std::string problem;
    for (size_t i = 0; i < zones_.size() && problem.empty(); ++i)
    {
        const TrampolineBuy* zone = zones_[i].Get();
        const TrampolineController* t = zone ? zone->trampolineController.Get() : nullptr;
        // Restore skips the same zones, so the keys it reads are exactly the ones checked here.
        if (!t)
            continue;
        problem = inRange(PriceKey(i), zone->totalPrice);
        // This one is an index, so the limit is one less than the count: four points allow 0 to 3,
        // and an empty list refuses every value.
        if (problem.empty())
            problem = inRange(PointsKey(i), static_cast<int>(t->pointsJump.size()) - 1);
    }
    PanelUpgrade& panel = *upgrade->panelUpgrade;
    if (problem.empty())
        problem = inRange(KeyWorkerSpeed, MaxLevel(panel.WorkerSpeed()));
    if (problem.empty())
        problem = inRange(KeyWorkers, MaxLevel(panel.Workers()));
    if (problem.empty())
        problem = inRange(KeyCapacity, MaxLevel(panel.TrampolineCapacity()));
    if (problem.empty())
        problem = inRange(KeyWorkersHired, workersController->maxCountWorker);
    return problem;
}

bool ParkKeeper::Restore()
{
    platform::PreferencesStore& store = GetEngine().Document(FileName);
    // No park (a first run, a won level) or one the store has already warned about.
    if (store.Values().empty() || store.FileDamaged())
        return false;
    const Values& park = store.Values();
    const std::string refusal = Refusal(park);
    if (!refusal.empty())
    {
        const std::string where = store.InMemory() ? std::string(FileName) : store.FilePath();
        platform::Log::Warning("Park file " + where + " " + refusal + "; the level starts fresh");
        return false;
    }
    for (size_t i = 0; i < zones_.size(); ++i)
    {
        TrampolineBuy* zone = zones_[i].Get();
        TrampolineController* t = zone ? zone->trampolineController.Get() : nullptr;
        if (!t)
            continue;
        // `at` throws on a missing key, which cannot happen here because Refusal has found both
        // keys of this zone.
        t->indexPointJump = park.at(PointsKey(i));
        zone->RestorePrice(park.at(PriceKey(i)));
    }
    upgrade->Restore({park.at(KeyWorkerSpeed), park.at(KeyWorkers), park.at(KeyCapacity)});
    workersController->RestoreWorkers(park.at(KeyWorkersHired));
    playerPrefs->KeepStoredBalance();
    // The label is set after the balance has been dealt with, so it shows the count that now
    // applies.
    if (PanelGame* panel = upgrade->panelGame.Get())
        panel->SetTextCountCoins(playerPrefs->CountCoin());
    return true;
}
