// Anything the off-screen pointers can point at. The pointers hold it as a Ref, so whatever
// implements it must also be Trackable (a component, or an object deriving from Trackable).
#pragma once

#include "common/Math.hpp"

namespace PointerArrow
{
class IPointerTarget
{
public:
    virtual ~IPointerTarget() = default;

    // World position; read every physics step, so a moving target is followed.
    virtual Vec3 GetPosition() const = 0;
};
} // namespace PointerArrow
