/*
 * Looks first at the choice kept on the tree's root and makes a new one when none is stored, or
 * the stored one is gone or exactly full. The tick that sends the worker returns success; later
 * ones return running while the choice stands.
 */
#include "workers/TaskGoToTrampoline.hpp"

#include "park/IAITrampoline.hpp"
#include "platform/log/Log.hpp"
#include "workers/IAIWorker.hpp"

#include <any>

using BehaviorTree::NodeState;

NodeState TaskGoToTrampoline::Evaluate()
{
    IAIWorker* w = worker.Get();
    if (!w)
        return NodeState::FAILURE;
    if (w->isStateTrampoline())
        return NodeState::RUNNING;

    Node& root = GetRootParent(*this);
    // The pointer form of any_cast gives null for an empty value or another type, and the tick
    // then goes straight on to Choose().
    if (const auto* stored = std::any_cast<Ref<IAITrampoline>>(&root.GetData(KeyTrampoline)))
    {
        const IAITrampoline* t = stored->Get();
        // Not exactly full (NaN included): on the way, or waiting there. No new Move.
        if (t && t->GetPrecentInflate() != 1.0f)
            return NodeState::RUNNING;
        root.ClearData(KeyTrampoline);
    }

    IAITrampoline* chosen = Choose();
    if (!chosen)
    {
        platform::Log::Info("fail");
        return NodeState::FAILURE;
    }
    root.SetData(KeyTrampoline, Ref<IAITrampoline>(chosen));
    w->Move(chosen->GetPosition());
    return NodeState::SUCCESS;
}

IAITrampoline* TaskGoToTrampoline::Choose() const
{
    // A NaN fill is never below 1, so such a trampoline is never chosen.
    for (const Ref<IAITrampoline>& ref : *trampolines)
        if (IAITrampoline* t = ref.Get();
            t && t->GetPrecentInflate() < 1.0f && t->IsActive() && !t->IsMoveAI())
            return t;
    // The second pass drops the claim test: with fills 1.0, 0.4 and 0.2, all bought and claimed,
    // it takes the 0.4, the first in the list and not the emptiest.
    for (const Ref<IAITrampoline>& ref : *trampolines)
        if (IAITrampoline* t = ref.Get(); t && t->GetPrecentInflate() < 1.0f && t->IsActive())
            return t;
    return nullptr;
}
