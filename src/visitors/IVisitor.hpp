// How the queue and the trampolines drive a park guest without knowing how it walks or jumps. The
// queue sends it from place to place; a trampoline calls it onto a jump point and later sends it
// off towards the park exit.
#pragma once

#include "common/Math.hpp"
#include "common/Records.hpp"

class ITrampoline;

class IVisitor
{
public:
    virtual ~IVisitor() = default;

    // Walk to `startPosition` (the trampoline's entry point), then step onto the jump point
    // `position` and jump. `visitorData` is the trampoline's record of this visitor, handed back by
    // identity when the visitor has done its jumps. The visitor does not keep `trampoline`: a
    // landing counts on whichever trampoline its feet touch.
    virtual void GoJump(Vec3 startPosition, Vec3 position, VisitorDataPtr visitorData,
                        ITrampoline& trampoline) = 0;
    // Step off by way of the exit spot `position`, then walk to `exitPosition` and leave the park.
    virtual void EndJump(Vec3 position, Vec3 exitPosition) = 0;
    // Walk to a point (the queue places).
    virtual void Move(Vec3 position) = 0;
    // True until the visitor has arrived at its last destination.
    virtual bool isRunning() const = 0;
};
