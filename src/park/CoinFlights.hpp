// Coins seen leaving the player for the zone it pays: each coin taken flies on a short arc from
// the player to the price it pays down, so the payment reads as the player's coins going in.
//
// The coins are made once, when the zone starts, and reused: a flight takes a free one, or the
// one closest to landing when all are in the air, so a steady frame of paying makes nothing and
// allocates nothing. Only looks: the balance has already changed when a flight starts.
#pragma once

#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "platform/assets/Asset.hpp"
#include "platform/scene/Component.hpp"

#include <vector>

namespace platform
{
class Renderer;
}

class CoinFlights : public platform::Component
{
public:
    // One coin in flight: a small coin mesh, made `count` times.
    platform::TemplateRef coinTemplate;
    int count = 8;
    // Seconds from the player to the label, and how high the arc rises above the straight line.
    float duration = 0.35f;
    float height = 1.0f;

    void onStarted() override;
    void onFrame() override;

    void Launch(Vec3 from, Vec3 to);
    // Moves every coin in the air on by `dt` seconds; a coin that lands is hidden.
    void Advance(float dt);
    int InFlight() const;
    // The coins made for the pool, in the air or not.
    int PoolSize() const { return static_cast<int>(flights_.size()); }

private:
    struct Flight
    {
        Ref<platform::GameObject> coin;
        Ref<platform::Renderer> renderer;
        Vec3 from;
        Vec3 to;
        // 0 at the player, 1 at the label; below 0 the coin waits, hidden.
        float t = -1;
    };
    void Place(Flight& f) const;

    std::vector<Flight> flights_;
};
