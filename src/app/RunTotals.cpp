#include "app/RunTotals.hpp"

#include "app/Report.hpp"
#include "economy/UpgradeStats.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"
#include "visitors/VisitorStats.hpp"
#include "workers/Worker.hpp"

void RunTotals::Begin()
{
    VisitorStats::Reset();
    UpgradeStats::Reset();
}

void RunTotals::End(platform::Engine& engine)
{
    visitorsSpawned = VisitorStats::visitorsSpawned;
    visitorsServed = VisitorStats::visitorsServed;
    jumps = VisitorStats::jumps;
    coinsDropped = VisitorStats::coinsDropped;
    coinsCollected = VisitorStats::coinsCollected;
    workersHired = UpgradeStats::workersHired;
    boughtWorkerSpeed = UpgradeStats::upgradesBought.workerSpeed;
    boughtWorkers = UpgradeStats::upgradesBought.workers;
    boughtTrampolineCapacity = UpgradeStats::upgradesBought.trampolineCapacity;
    workers = static_cast<int>(engine.GetScene().FindObjectsOfType<Worker>(true).size());
    objects = static_cast<long long>(engine.GetScene().ObjectCount());
}

void RunTotals::AddTo(JsonLine& report) const
{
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
