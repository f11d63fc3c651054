/*
 * Declares the call that makes the worker components known to a registry.
 */
#pragma once

namespace platform
{
class Registry;
}

void RegisterWorkerTypes(platform::Registry& registry);
