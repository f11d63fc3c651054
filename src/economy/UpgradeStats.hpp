// Run-wide tallies for the app's report: workers actually hired and upgrades actually paid for,
// over every level of the run. Plain counters: the report reads them, nothing else does.
#pragma once

struct UpgradesBought
{
    int workerSpeed = 0;
    int workers = 0;
    int trampolineCapacity = 0;
};

struct UpgradeStats
{
    static inline int workersHired = 0;
    static inline UpgradesBought upgradesBought{};

    static void Reset()
    {
        workersHired = 0;
        upgradesBought = UpgradesBought{};
    }
};
