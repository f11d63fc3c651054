/*
 * Runs the queue from both ends: onFrame adds visitors through Spawn, and GetVisitor takes the
 * head away for a trampoline. Each waiting visitor has a record whose indexPlace names the place
 * it keeps busy, so records and busy flags must change together. Spawn reserves a place before it
 * adds the record; GetVisitor frees the place before the others shift.
 */
#include "visitors/VisitorCreator.hpp"

#include "park/TrampolineController.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/scene/Transform.hpp"
#include "visitors/IVisitor.hpp"
#include "visitors/VisitorController.hpp"
#include "visitors/VisitorStats.hpp"

#include <memory>

void VisitorCreator::onCreated()
{
    const Vec3 exit = exitPosition ? exitPosition->Position() : Vec3();
    for (const Ref<TrampolineController>& ref : trampolines)
        if (TrampolineController* trampoline = ref.Get())
        {
            trampoline->SetVisitorCreator(this);
            trampoline->SetExitPosition(exit);
        }
}

void VisitorCreator::onFrame()
{
    // Free places are checked again before each clone, as every spawned visitor takes one. With 5
    // wanted and 3 places, 3 are cloned if no trampoline takes one meanwhile, and the other 2 are
    // dropped below.
    for (; spawnAtStart > 0 && HasQueuePlace(); --spawnAtStart)
        Spawn();
    spawnAtStart = 0;
    if (!HasQueuePlace())
        return;
    time += GetEngine().Time().deltaTime;
    if (time < spawnInterval)
        return;
    // The excess over the interval is dropped, not carried into the next interval.
    time = 0;
    Spawn();
}

void VisitorCreator::Spawn()
{
    const Vec3 at = spawnPosition ? spawnPosition->Position() : Vec3();
    platform::GameObject* clone = platform::Instantiate(GetScene(), visitorTemplate, at, Quat::Identity());
    if (!clone)
        return;
    VisitorController* visitor = clone->GetComponentInChildren<VisitorController>();
    if (!visitor)
        return;
    ++GetEngine().Service<VisitorStats>().visitorsSpawned;
    visitor->Init();
    // onFrame checks HasQueuePlace before each call, so the index is a real place here; -1 must
    // not reach a record, since GetVisitor uses it as a subscript.
    const auto [position, index] = GetFreePositionQueue();
    // Ordered before the record is added, because AddInQueue may offer the visitor to a trampoline
    // at once and that order has to come after this one.
    visitor->Move(position);
    AddInQueue(Ref<IVisitor>(visitor), index);
}

bool VisitorCreator::HasQueuePlace() const
{
    for (const TrampolinePosition& place : pointsQueue)
        if (!place.isBusy)
            return true;
    return false;
}

std::pair<Vec3, int> VisitorCreator::GetFreePositionQueue()
{
    for (size_t i = 0; i < pointsQueue.size(); ++i)
    {
        TrampolinePosition& place = pointsQueue[i];
        if (place.isBusy)
            continue;
        place.isBusy = true;
        return {place.transform->Position(), static_cast<int>(i)};
    }
    return {Vec3(), -1};
}

void VisitorCreator::AddInQueue(Ref<IVisitor> visitor, int indexPlace)
{
    auto data = std::make_shared<VisitorData>();
    data->visitor = visitor;
    data->indexPlace = indexPlace;
    visitors.push_back(data);
    if (visitors.size() != 1)
        return;
    for (const Ref<TrampolineController>& ref : trampolines)
        if (TrampolineController* trampoline = ref.Get())
            if (trampoline->TryGoToJumping())
                break;
}

Ref<IVisitor> VisitorCreator::GetVisitor()
{
    if (visitors.empty())
        return nullptr;
    // This copy keeps the record alive after the erase, for the return.
    VisitorDataPtr head = visitors.front();
    pointsQueue[static_cast<size_t>(head->indexPlace)].isBusy = false;
    visitors.erase(visitors.begin());
    ReplaceQueue(0, 0);
    return head->visitor;
}

void VisitorCreator::ReplaceQueue(int indexVisitors, int indexQueue)
{
    const int places = static_cast<int>(pointsQueue.size());
    for (size_t k = static_cast<size_t>(indexVisitors); k < visitors.size(); ++k)
    {
        // The search sees a visitor's own place as busy, so a place ahead must have been freed
        // first. With visitors on 0, 1 and 2 and the head taken, the one on 1 moves to 0, the one
        // on 2 moves to 1, and 2 ends up free.
        if (indexQueue >= places)
            return;
        int found = indexQueue;
        while (found < places && pointsQueue[static_cast<size_t>(found)].isBusy)
            ++found;
        if (found == places)
            return;
        VisitorData& record = *visitors[k];
        TrampolinePosition& place = pointsQueue[static_cast<size_t>(found)];
        if (IVisitor* visitor = record.visitor.Get())
            visitor->Move(place.transform->Position());
        pointsQueue[static_cast<size_t>(record.indexPlace)].isBusy = false;
        record.indexPlace = found;
        place.isBusy = true;
        // The next visitor searches only behind this one, which keeps the queue order.
        indexQueue = found + 1;
    }
}
