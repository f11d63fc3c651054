// The engine that the framework's static operations serve.
//
// Singletons, the routine host and its id table are reached through static operations, from code
// that holds no engine (settings assets, plain objects). They serve the current engine:
// platform::Engine::Current(), the most recently constructed engine that is still alive. State
// the framework keeps in statics belongs to one engine's life and starts afresh under the next
// one, so nothing of a destroyed engine (a handle into its scheduler, a "destroyed" flag, a
// pointer) is ever used again.
#pragma once

#include <cstdint>

namespace platform
{
class Engine;
}

namespace Wren_Framework
{
platform::Engine* CurrentEngine();

// True when the current engine is another than the one `seen` was last taken under, and then
// records the current one: statics kept on behalf of an engine reset themselves when it is true.
// No engine counts as one more "engine", so state reset under none stays empty.
bool EngineChanged(uint64_t& seen);
} // namespace Wren_Framework
