// The level's source of visitors and their waiting queue. While a queue place is free it clones a
// visitor every `spawnInterval` seconds at the spawn point and walks it to the first free place; it hands the
// head of the queue to any trampoline that asks and moves the others up one place each time.
//
// Spawning runs from the level's first frame, start panel or not: the queue may fill before the
// player starts. Sits on the level's main object; on creation it tells every trampoline of the
// level where the park exit is and whom to ask for visitors.
#pragma once

#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "common/Records.hpp"
#include "platform/assets/Asset.hpp"
#include "platform/scene/Component.hpp"
#include "visitors/IVisitorQueue.hpp"

#include <utility>
#include <vector>

namespace platform
{
class Transform;
}
class TrampolineController;

class VisitorCreator : public platform::Component, public IVisitorQueue
{
public:
    // In the order a new first visitor is offered to them.
    std::vector<Ref<TrampolineController>> trampolines;
    Ref<platform::Transform> spawnPosition;
    Ref<platform::Transform> exitPosition;
    platform::TemplateRef visitorTemplate;
    // Index 0 is the head of the queue.
    std::vector<TrampolinePosition> pointsQueue;
    // The waiting visitors in queue order; they hold places 0 to n - 1 after every shift.
    std::vector<VisitorDataPtr> visitors;
    // Seconds between two visitors while a queue place is free.
    float spawnInterval = 1;
    // Seconds towards the next spawn; it holds while the queue is full.
    float time = 0;
    // Visitors cloned at once on the first frame, as many as the queue has places for, before
    // the interval takes over: a park that opens full.
    int spawnAtStart = 0;

    void onCreated() override;
    void onFrame() override;

    Ref<IVisitor> GetVisitor() override;
    bool HasQueuePlace() const;
    // Reserves the first free place: its position and index, or zero and -1 when all are busy.
    std::pair<Vec3, int> GetFreePositionQueue();
    // A visitor joining an empty queue is offered to the trampolines at once; later ones wait
    // for a trampoline to pull them.
    void AddInQueue(Ref<IVisitor> visitor, int indexPlace);
    // Moves the visitors from list position `indexVisitors` on into the lowest free places from
    // place `indexQueue` on.
    void ReplaceQueue(int indexVisitors, int indexQueue);

private:
    void Spawn();
};
