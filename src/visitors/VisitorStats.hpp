// Run totals of the park's guests and their coins, for whoever reports on a run (the app, a
// simulation). The game only counts; it never reads them. Process-wide: reset before a run that
// wants its own figures.
#pragma once

struct VisitorStats
{
    // Cloned by the spawner.
    static inline long long visitorsSpawned = 0;
    // Removed at the park exit after at least one landing.
    static inline long long visitorsServed = 0;
    // Landings counted on a trampoline.
    static inline long long jumps = 0;
    static inline long long coinsDropped = 0;
    // Coins that finished their flight into the player.
    static inline long long coinsCollected = 0;

    static void Reset()
    {
        visitorsSpawned = 0;
        visitorsServed = 0;
        jumps = 0;
        coinsDropped = 0;
        coinsCollected = 0;
    }
};
