// A designer-configured list of calls: each entry names a target object (or none), an operation
// of it and an optional constant argument, all resolved and decoded when the file loads, so
// Invoke only runs closures. Code can append its own listeners.
//
// In data (a field of type CallbackList):
//   "onClick": [{"target": "#door", "component": "Transform", "op": "SetLocalScale", "arg": [1, 2, 1]},
//               {"target": "#door", "op": "SetActive", "arg": false},
//               {"component": "Log", "op": "Info", "arg": "door opened"}]
// A target destroyed later is skipped.
#pragma once

#include "common/Event.hpp"

#include <functional>
#include <utility>

namespace platform
{
class CallbackList
{
public:
    // Runs the data entries in list order, then the listeners in the order they were added.
    void Invoke() { calls_.Invoke(); }

    EventToken AddListener(std::function<void()> listener) { return calls_.Subscribe(std::move(listener)); }
    bool RemoveListener(EventToken& token) { return calls_.Unsubscribe(token); }
    size_t Count() const { return calls_.Count(); }
    void Clear() { calls_.Clear(); }

private:
    Event<> calls_;
};
} // namespace platform
