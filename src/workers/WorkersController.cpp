#include "workers/WorkersController.hpp"

#include "economy/UpgradeStats.hpp"
#include "park/PumpController.hpp"
#include "park/TrampolineController.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Transform.hpp"
#include "workers/Worker.hpp"
#include "workers/WorkerAI.hpp"

void WorkersController::onCreated()
{
    for (const Ref<TrampolineController>& trampoline : trampolines)
        trampolinesAI->push_back(Ref<IAITrampoline>(trampoline));
}

void WorkersController::CreateNewWorker()
{
    if (static_cast<int>(workers.size()) >= maxCountWorker)
        return;
    platform::GameObject* clone =
        platform::Instantiate(GetScene(), workerTemplate.Get(), spawnPosition->Position(), Quat::Identity());
    Worker* worker = clone ? clone->GetComponentInChildren<Worker>() : nullptr;
    if (!worker)
        return;
    workers.push_back(worker);
    worker->SetWorkerAI(
        std::make_unique<WorkerAI>(Ref<IAIWorker>(worker), Ref<IAIPump>(pump), trampolinesAI));
    ++UpgradeStats::workersHired;
}

void WorkersController::UpdateSpeedWorkers()
{
    for (const Ref<Worker>& worker : workers)
        if (Worker* w = worker.Get())
            w->UpdateSpeed();
}
