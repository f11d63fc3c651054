// A worker as its behaviour tree sees it: its air, which transfer holds it, and where to walk.
#pragma once

#include "common/Math.hpp"

class IAIWorker
{
public:
    virtual ~IAIWorker() = default;

    // 0.0 empty, exactly 1.0 full.
    virtual float GetPrecentInflate() const = 0;
    virtual bool isStatePump() const = 0;
    virtual bool isStateTrampoline() const = 0;
    virtual void SetStateActionTrampoline() = 0;
    // Back to no transfer; stops nothing that runs.
    virtual void SetDefaultStateAction() = 0;
    // Ignored while the worker's movement is switched off.
    virtual void Move(Vec3 position) = 0;
};
