// Registration of the character types for data files.
#pragma once

namespace platform
{
class Registry;
}

void RegisterCharacterTypes(platform::Registry& registry);
