#include "framework/CurrentEngine.hpp"

#include "platform/loop/Engine.hpp"

namespace Wren_Framework
{
platform::Engine* CurrentEngine()
{
    return platform::Engine::Current();
}

bool EngineChanged(uint64_t& seen)
{
    platform::Engine* engine = platform::Engine::Current();
    // Serials start at 1; 0 stands for "no engine".
    const uint64_t serial = engine ? engine->Serial() : 0;
    if (serial == seen)
        return false;
    seen = serial;
    return true;
}
} // namespace Wren_Framework
