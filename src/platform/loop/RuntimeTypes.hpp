// The runtime's own component and asset types, registered with the data-file registry by the
// engine so every scene file can use them.
#pragma once

namespace platform
{
class Registry;

// One line per facility: each registers the types it owns.
void RegisterRuntimeTypes(Registry& registry);
} // namespace platform
