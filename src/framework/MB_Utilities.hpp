// The routine host for code that is not itself a component (settings assets, plain objects): a
// singleton on its own scene object, "MB_Utilities", created on first use unless a scene placed
// one, surviving every scene load.
//
//     int id;
//     MB_Utilities::StartHostCoroutine(Tick(asset), id);   // logs "Started coroutine with id 0"
//     MB_Utilities::StopHostCoroutine(id);                 // logs "Stopped coroutine with id 0"
//     RoutineHandle h = MB_Utilities::ExecuteWhen(KeyDown, Fire);
//
// Ids are the lowest free one from 0 to MAX_ROUTINE_COUNT - 1; an id stays taken until it is
// stopped by id, also after its routine has ended by itself. When no host is available (no
// engine, or the host has been disabled), every operation does nothing: an empty handle, or -1 as
// the id, and the routine handed in is dropped without running. The id table belongs to the
// current engine (see CurrentEngine.hpp).
#pragma once

#include "common/Handle.hpp"
#include "framework/Singleton.hpp"
#include "platform/routines/Routine.hpp"

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace Wren_Framework
{
class MB_Utilities final : public Singleton<MB_Utilities>
{
public:
    static constexpr int MAX_ROUTINE_COUNT = 1000;
    // The value of `emergency` at which a condition routine refuses to run.
    static constexpr int EMERGENCY_ITERATION_COUNT = 75;

    // Condition-routine starts on this host; never decreased, so all condition routines together
    // get EMERGENCY_ITERATION_COUNT - 1 starts over the host's life.
    int emergency = 0;

    static RoutineHandle StartHostCoroutine(platform::Routine routine);
    static void StopHostCoroutine(RoutineHandle handle);
    // Starts `routine` under the lowest free id, or sets `coroutineId` to -1 and drops it when all
    // MAX_ROUTINE_COUNT ids are taken.
    static void StartHostCoroutine(platform::Routine routine, int& coroutineId);
    // Stops the routine started under `id` and frees the id; an id not taken is ignored.
    static void StopHostCoroutine(int id);

    // Runs `action` each time `condition` is found true, checking once per frame; after each run
    // it re-arms at the end of that frame as a new start, which counts towards `emergency`. The
    // handle stops the whole chain.
    static RoutineHandle ExecuteWhen(std::function<bool()> condition, std::function<void()> action);
    // Waits `delay` seconds, then calls `coroutineAction` once.
    static RoutineHandle Execute(float delay, std::function<void()> coroutineAction);

private:
    platform::Routine ConditionRoutine(std::function<bool()> condition, std::function<void()> action);
    static platform::Routine DelayRoutine(float delay, std::function<void()> coroutineAction);
    static std::unordered_map<int, RoutineHandle>& Table();

    // Routines started with an id, until they are stopped by that id.
    inline static std::unordered_map<int, RoutineHandle> coroutineDictionary;
    inline static uint64_t engineSeen = 0;
};
} // namespace Wren_Framework
