/*
 * Turns the designed template into working, thinking workers. Hires and restores share
 * SpawnWorker(), which checks the maximum and hands over the tree, but the hire path alone counts
 * and plays a sound. The trampoline list is filled on creation, before onStarted() makes the first
 * workers, and their trees share that one list.
 */
#include "workers/WorkersController.hpp"

#include "park/PumpController.hpp"
#include "park/TrampolineController.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Transform.hpp"
#include "workers/Worker.hpp"
#include "workers/WorkerAI.hpp"
#include "workers/WorkerStats.hpp"

void WorkersController::onCreated()
{
    for (const Ref<TrampolineController>& trampoline : trampolines)
        trampolinesAI->push_back(Ref<IAITrampoline>(trampoline));
}

void WorkersController::onStarted()
{
    RestoreWorkers(startWorkers);
}

void WorkersController::CreateNewWorker()
{
    if (!SpawnWorker())
        return;
    ++GetEngine().Service<WorkerStats>().workersHired;
    // A restored worker was hired in an earlier session: only a hire made now is heard.
    GetEngine().Audio().Play("WorkerHired", spawnPosition->Position());
}

void WorkersController::RestoreWorkers(int count)
{
    // Stops at the first spawn that fails: with a maximum of 3 and 1 worker present, a count of 5
    // adds 2.
    for (int i = 0; i < count && SpawnWorker(); ++i)
    {
    }
}

bool WorkersController::SpawnWorker()
{
    // Nothing here takes entries out of the list, so a worker whose reference has gone still
    // counts towards the maximum.
    if (static_cast<int>(workers.size()) >= maxCountWorker)
        return false;
    platform::GameObject* clone =
        platform::Instantiate(GetScene(), workerTemplate.Get(), spawnPosition->Position(), Quat::Identity());
    Worker* worker = clone ? clone->GetComponentInChildren<Worker>() : nullptr;
    if (!worker)
        return false;
    workers.push_back(worker);
    worker->SetWorkerAI(
        std::make_unique<WorkerAI>(Ref<IAIWorker>(worker), Ref<IAIPump>(pump), trampolinesAI));
    return true;
}

void WorkersController::UpdateSpeedWorkers()
{
    for (const Ref<Worker>& worker : workers)
        if (Worker* w = worker.Get())
            w->UpdateSpeed();
}
