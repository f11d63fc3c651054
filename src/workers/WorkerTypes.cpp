#include "workers/WorkerTypes.hpp"

#include "platform/assets/Registry.hpp"

void RegisterWorkerTypes(platform::Registry& registry)
{
    (void)registry;
}
