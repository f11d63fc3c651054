// Registration of the framework's types for data files: the routine host, action blocks and
// their actions, the argument assets, the triggers, the prototyper and its subscribers.
#pragma once

namespace platform
{
class Registry;
}

void RegisterFrameworkTypes(platform::Registry& registry);
