// Registration of the level-flow types for data files.
#pragma once

namespace platform
{
class Registry;
}

void RegisterFlowTypes(platform::Registry& registry);
