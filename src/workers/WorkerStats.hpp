// Workers actually hired over every level of a run, for the app's report. One per engine
// (`Engine::Service<WorkerStats>()`).
#pragma once

struct WorkerStats
{
    int workersHired = 0;
};
