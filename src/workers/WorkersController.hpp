// The level's worker spawner: clones one worker per worker upgrade, up to a designed maximum,
// hands each its own tree over the shared pump and trampolines, and re-applies the workers' speed
// after a speed upgrade. A level starts without workers; they live until the scene goes.
#pragma once

#include "common/Handle.hpp"
#include "platform/assets/Asset.hpp"
#include "platform/scene/Component.hpp"
#include "workers/WorkerData.hpp"

#include <memory>
#include <vector>

namespace platform
{
class Transform;
}
class PumpController;
class TrampolineController;
class Worker;

class WorkersController : public platform::Component
{
public:
    Ref<platform::Transform> spawnPosition;
    platform::TemplateOf<Worker> workerTemplate;
    int maxCountWorker = 0;
    // Workers at work from the start, not counted as hired (a park laid out by data); the
    // maximum still holds.
    int startWorkers = 0;
    Ref<PumpController> pump;
    // Every trampoline of the level, locked ones included, in the order workers prefer them.
    std::vector<Ref<TrampolineController>> trampolines;
    // The same trampolines as the trees see them; one list shared by every worker's tree.
    std::shared_ptr<TrampolineList> trampolinesAI = std::make_shared<TrampolineList>();
    // In creation order.
    std::vector<Ref<Worker>> workers;

    void onCreated() override;
    void onStarted() override;

    // One more worker at the spawn point, unless the maximum is reached.
    void CreateNewWorker();
    // The workers of a park restored from its file, hired in an earlier run: up to `count` more,
    // not counted as hired in this one.
    void RestoreWorkers(int count);
    // Every worker takes the shared settings' current speed.
    void UpdateSpeedWorkers();

private:
    bool SpawnWorker();
};
