// Registration of the guidance and effect types for data files.
#pragma once

namespace platform
{
class Registry;
}

void RegisterGuidanceTypes(platform::Registry& registry);
