// Run totals of the park's guests, for whoever reports on a run (the app, a simulation). The
// game only counts; it never reads them. One per engine (`Engine::Service<VisitorStats>()`).
#pragma once

struct VisitorStats
{
    // Cloned by the spawner.
    long long visitorsSpawned = 0;
    // Removed at the park exit after at least one landing.
    long long visitorsServed = 0;
    // Landings counted on a trampoline.
    long long jumps = 0;
};
