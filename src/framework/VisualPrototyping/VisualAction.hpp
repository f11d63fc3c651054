// One step a designer scripts without code: a callback list, run after a delay counted from the
// previous action of its block.
#pragma once

#include "platform/assets/CallbackList.hpp"

#include <string>

namespace Wren_Framework::VisualPrototyping
{
class VisualAction
{
public:
    // The designer's note; never read at run time.
    std::string description;
    platform::CallbackList action;
    // Seconds. Anything but exactly 0 (negative, not a number) counts as a delay.
    float actionDelay = 0;

    float ActionDelay() const { return actionDelay; }
    // An action whose list is empty does nothing.
    void InvokeVisualAction() { action.Invoke(); }
};
} // namespace Wren_Framework::VisualPrototyping
