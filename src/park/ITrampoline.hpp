// What a jumping visitor asks of the trampoline under its feet: count a landing, where coins
// drop, a bounce, and that its own jumps are done.
#pragma once

#include "common/Math.hpp"
#include "common/Records.hpp"

class ITrampoline
{
public:
    virtual ~ITrampoline() = default;

    virtual Vec3 GetPositionCoinDrop() const = 0;
    virtual void AnimStartJump() = 0;
    virtual Vec3 PositionTrampoline() const = 0;
    // One landing. When it uses up the trampoline's jumps every visitor on it is sent away before
    // the call returns, the caller included.
    virtual void Jumped() = 0;
    // `visitor` is the record this trampoline handed out in GoJump, removed by identity.
    virtual void EndJumping(VisitorDataPtr visitor) = 0;
};
