// Small records the game subsystems pass between each other.
#pragma once

#include "common/Handle.hpp"

#include <memory>

namespace platform
{
class Transform;
}
class IVisitor;

// A place in the world that one visitor at a time may hold: a queue place or a jump point. Arrays
// of these are changed in place, so `isBusy` is a plain field.
struct TrampolinePosition
{
    Ref<platform::Transform> transform;
    bool isBusy = false;
};

// Who holds which place. Passed around by identity: the trampoline that hands one to a visitor
// gets the same object back and removes it by identity, so it lives behind a shared pointer.
struct VisitorData
{
    Ref<IVisitor> visitor;
    int indexPlace = 0;
};
using VisitorDataPtr = std::shared_ptr<VisitorData>;
