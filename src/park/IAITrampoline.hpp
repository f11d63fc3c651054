// What the worker AI asks of a trampoline when it picks one to fill: whether another worker has
// claimed it, how full it is, where to walk, and whether it is bought.
#pragma once

#include "common/Math.hpp"

class IAITrampoline
{
public:
    virtual ~IAITrampoline() = default;

    virtual bool IsMoveAI() const = 0;
    virtual float GetPrecentInflate() const = 0;
    // Asking is claiming: the trampoline counts as taken by a worker from then on.
    virtual Vec3 GetPosition() = 0;
    virtual bool IsActive() const = 0;
};
