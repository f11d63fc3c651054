/*
 * Runs routines on one shared scene component for callers that have none, and can track them under
 * small integer ids. Each public operation asks Instance() for the host first and returns quietly
 * when there is none. Only the id overloads use the static table, which is reached through Table()
 * so that it is emptied once the current engine has changed.
 */
#include "framework/MB_Utilities.hpp"

#include "framework/Yield_Utilities.hpp"
#include "platform/log/Log.hpp"

#include <string>
#include <utility>

namespace Wren_Framework
{
// This class keeps an engineSeen of its own, apart from the one in Singleton: EngineChanged
// reports a change once per variable, so with a shared one the first to ask would hide the change
// from the other.
std::unordered_map<int, RoutineHandle>& MB_Utilities::Table()
{
    // Handles of an earlier engine's scheduler mean nothing under this one.
    if (EngineChanged(engineSeen))
        coroutineDictionary.clear();
    return coroutineDictionary;
}

RoutineHandle MB_Utilities::StartHostCoroutine(platform::Routine routine)
{
    MB_Utilities* host = Instance();
    if (!host)
        return {};
    return host->StartRoutine(std::move(routine));
}

// Leaves the id table alone, so a routine started with an id and stopped by handle still occupies
// that id.
void MB_Utilities::StopHostCoroutine(RoutineHandle handle)
{
    if (MB_Utilities* host = Instance())
        host->StopRoutine(handle);
}

void MB_Utilities::StartHostCoroutine(platform::Routine routine, int& coroutineId)
{
    // Set first, so that both early returns below report failure.
    coroutineId = -1;
    MB_Utilities* host = Instance();
    if (!host)
        return;
    auto& table = Table();
    int id = 0;
    // With 0, 1 and 3 taken this stops at 2; with 0 to 999 taken, id reaches 1000 and nothing is
    // started.
    while (table.count(id))
        if (++id == MAX_ROUTINE_COUNT)
            return;
    platform::Log::Info("Started coroutine with id " + std::to_string(id));
    coroutineId = id;
    // The id is taken before the routine's first run, so a routine that starts another one with
    // an id, or stops its own id, at once sees a consistent table.
    table[id] = RoutineHandle{};
    RoutineHandle handle = host->StartRoutine(std::move(routine));
    // Looked up afresh because the first run may have changed the table. A missing entry means the
    // routine stopped its own id while only an empty handle was stored, so the real handle is
    // stopped here.
    auto it = table.find(id);
    if (it != table.end())
        it->second = handle;
    else
        host->StopRoutine(handle);
}

void MB_Utilities::StopHostCoroutine(int id)
{
    MB_Utilities* host = Instance();
    if (!host)
        return;
    auto& table = Table();
    auto it = table.find(id);
    if (it == table.end())
        return;
    platform::Log::Info("Stopped coroutine with id " + std::to_string(id));
    // Copied out because erase invalidates the iterator; the id is already free by the time the
    // routine is stopped.
    RoutineHandle handle = it->second;
    table.erase(it);
    host->StopRoutine(handle);
}

RoutineHandle MB_Utilities::ExecuteWhen(std::function<bool()> condition, std::function<void()> action)
{
    MB_Utilities* host = Instance();
    if (!host)
        return {};
    return host->StartRoutine(host->ConditionRoutine(std::move(condition), std::move(action)));
}

RoutineHandle MB_Utilities::Execute(float delay, std::function<void()> coroutineAction)
{
    MB_Utilities* host = Instance();
    if (!host)
        return {};
    return host->StartRoutine(DelayRoutine(delay, std::move(coroutineAction)));
}

platform::Routine MB_Utilities::ConditionRoutine(std::function<bool()> condition,
                                                 std::function<void()> action)
{
    // The 74th start on the host still runs; the 75th brings the counter to 75 and ends here,
    // without a look at its condition.
    if (++emergency >= EMERGENCY_ITERATION_COUNT)
    {
        platform::Log::Error("Emergency");
        co_return;
    }
    // The condition is tested before the first wait, so one that already holds fires without
    // losing a frame.
    while (!condition())
        co_await platform::NextFrame();
    action();
    // Without this pause a condition that stays true would use up all remaining starts in one go.
    co_await Yield_Utilities::EndOfFrame();
    // Each re-arm is awaited by the one before, which stays suspended meanwhile; the emergency
    // limit therefore also bounds the nesting.
    co_await ConditionRoutine(condition, action);
}

platform::Routine MB_Utilities::DelayRoutine(float delay, std::function<void()> coroutineAction)
{
    // A wait of its own, not the shared one of Yield_Utilities.
    co_await platform::Seconds(delay);
    coroutineAction();
}
} // namespace Wren_Framework
