// What a character trades air with: the pump fills it, a trampoline empties it. The character
// starts the transfer once its animation shows it pumping, keeps the routine's handle and hands
// it back to stop; the pump and the trampoline implement these, so characters need not know them.
#pragma once

#include "common/Handle.hpp"

class IInflateController;

class IAirExchange
{
public:
    virtual ~IAirExchange() = default;

    // Starts the transfer with this character (the first step runs inside the call).
    virtual RoutineHandle ActivatePump(IInflateController& inflateController) = 0;
    // Ends it; an empty or ended handle is left alone.
    virtual void StopPump(RoutineHandle handle) = 0;
};

// The pump: a source of air that never runs dry.
class IAirSource : public IAirExchange
{
};

// A trampoline: takes air until it is full.
class IAirTarget : public IAirExchange
{
public:
    // 0 when empty, exactly 1 when full.
    virtual float GetPrecent() const = 0;
};
