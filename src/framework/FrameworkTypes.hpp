// Registration of the framework's types for data files: the routine host, action blocks and
// their actions, and the argument assets.
#pragma once

namespace platform
{
class Registry;
}

void RegisterFrameworkTypes(platform::Registry& registry);
