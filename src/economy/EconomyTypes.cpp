#include "economy/EconomyTypes.hpp"

#include "economy/Coin.hpp"
#include "platform/assets/Registry.hpp"

#include <string>

void RegisterEconomyTypes(platform::Registry& registry)
{
    // The current tween, full size and the physics lookups are run-time state.
    registry.AddComponent<Coin>("Coin")
        .Field("countPrice", &Coin::countPrice)
        .Min(0)
        .Field("durationAnim", &Coin::durationAnim)
        .Min(0)
        .Field("jumpPower", &Coin::jumpPower)
        .Min(0)
        .Field("minMaxRadius", &Coin::minMaxRadius)
        .Range(0, 30)
        .Check(
            [](const Coin& c) -> std::string {
                return c.minMaxRadius.x <= c.minMaxRadius.y ? "" : "minMaxRadius must be (minimum, maximum)";
            });
}
