// Run totals of the coins, for whoever reports on a run. The game only counts; it never reads
// them. One per engine (`Engine::Service<CoinStats>()`).
#pragma once

struct CoinStats
{
    long long coinsDropped = 0;
    // Coins that finished their flight into the player.
    long long coinsCollected = 0;
};
