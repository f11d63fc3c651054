// Upgrades actually paid for over every level of a run, for the app's report. Plain counters:
// the report reads them, nothing else does. One per engine (`Engine::Service<UpgradeStats>()`).
#pragma once

struct UpgradesBought
{
    int workerSpeed = 0;
    int workers = 0;
    int trampolineCapacity = 0;
};

struct UpgradeStats
{
    UpgradesBought upgradesBought{};
};
