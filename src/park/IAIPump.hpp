// What the worker AI asks of the pump: where to walk to reach it, and a flag it raises when it
// sends a worker there. No decision reads the flag; it is kept for the AI's bookkeeping.
#pragma once

#include "common/Math.hpp"

class IAIPump
{
public:
    virtual ~IAIPump() = default;

    virtual bool IsActive() const = 0;
    virtual void SetIsActive(bool value) = 0;
    virtual Vec3 PumpPosition() const = 0;
};
