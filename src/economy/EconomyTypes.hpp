/*
 * Declares the call that makes the economy's components known to a registry.
 */
#pragma once

namespace platform
{
class Registry;
}

void RegisterEconomyTypes(platform::Registry& registry);
