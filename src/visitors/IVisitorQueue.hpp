// What a trampoline asks of the waiting queue: the visitor at its head. The trampolines pull
// visitors whenever a jump point frees up or a fill completes; they need nothing else of the
// spawner, so they depend on this and not on the spawner itself.
#pragma once

#include "common/Handle.hpp"

class IVisitor;

class IVisitorQueue
{
public:
    virtual ~IVisitorQueue() = default;

    // Takes the head of the queue out and moves the others up one place; null when nobody waits.
    virtual Ref<IVisitor> GetVisitor() = 0;
};
