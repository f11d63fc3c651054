#include "economy/EconomyTypes.hpp"

#include "platform/assets/Registry.hpp"

void RegisterEconomyTypes(platform::Registry& registry)
{
    (void)registry;
}
