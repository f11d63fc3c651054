// Registration of the pump and trampoline types for data files.
#pragma once

namespace platform
{
class Registry;
}

void RegisterParkTypes(platform::Registry& registry);
