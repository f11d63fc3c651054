/*
 * Declares the one call that describes the visitor components to a registry.
 */
#pragma once

namespace platform
{
class Registry;
}

void RegisterVisitorTypes(platform::Registry& registry);
