// The run-wide part of the report: what happened over every level the run played, and what the
// scene holds at exit. The game keeps its counters in the engine's services, so every run (each
// with its own engine) starts from zero.
#pragma once

class JsonLine;

namespace platform
{
class Engine;
}

class RunTotals
{
public:
    // Reads the scene at exit (before the engine shuts down).
    void End(platform::Engine& engine);
    void AddTo(JsonLine& report) const;

    long long visitorsSpawned = 0;
    long long visitorsServed = 0;
    long long jumps = 0;
    long long coinsDropped = 0;
    long long coinsCollected = 0;
    int workersHired = 0;
    int boughtWorkerSpeed = 0;
    int boughtWorkers = 0;
    int boughtTrampolineCapacity = 0;
    int workers = 0;
    long long objects = 0;
};
