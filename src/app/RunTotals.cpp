/*
 * Copies the run's counters out of the engine's services into plain fields and later writes those
 * fields to a report. End has to come before AddTo, which reads only the copies and would
 * otherwise write the zeros they start with. Once End has run, the report no longer depends on the
 * engine.
 */
#include "app/RunTotals.hpp"

#include "app/Report.hpp"
#include "economy/CoinStats.hpp"
#include "economy/UpgradeStats.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"
#include "visitors/VisitorStats.hpp"
#include "workers/Worker.hpp"
#include "workers/WorkerStats.hpp"

void RunTotals::End(platform::Engine& engine)
{
    const auto& visitors = engine.Service<VisitorStats>();
    const auto& coins = engine.Service<CoinStats>();
    const auto& upgrades = engine.Service<UpgradeStats>().upgradesBought;
    visitorsSpawned = visitors.visitorsSpawned;
    visitorsServed = visitors.visitorsServed;
    jumps = visitors.jumps;
    coinsDropped = coins.coinsDropped;
    coinsCollected = coins.coinsCollected;
    workersHired = engine.Service<WorkerStats>().workersHired;
    boughtWorkerSpeed = upgrades.workerSpeed;
    boughtWorkers = upgrades.workers;
    boughtTrampolineCapacity = upgrades.trampolineCapacity;
    // Counted from the components in the scene at this moment, unlike workersHired, which is a
    // counter kept by a service.
    workers = static_cast<int>(engine.GetScene().FindObjectsOfType<Worker>(true).size());
    objects = static_cast<long long>(engine.GetScene().ObjectCount());
}

void RunTotals::AddTo(JsonLine& report) const
{
    // AddObject stores the nested object as finished text, so bought must be complete before it is
    // added.
    JsonLine bought;
    bought.Add("workerSpeed", boughtWorkerSpeed)
        .Add("workers", boughtWorkers)
        .Add("trampolineCapacity", boughtTrampolineCapacity);
    report.Add("visitorsSpawned", visitorsSpawned)
        .Add("visitorsServed", visitorsServed)
        .Add("jumps", jumps)
        .Add("coinsDropped", coinsDropped)
        .Add("coinsCollected", coinsCollected)
        .Add("workersHired", workersHired)
        .AddObject("upgradesBought", bought)
        .Add("workers", workers)
        .Add("objects", objects);
}
