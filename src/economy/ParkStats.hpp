// How the level in play began, for the app's report. One per engine
// (`Engine::Service<ParkStats>()`); each level scene's ParkKeeper starts it anew.
#pragma once

struct ParkStats
{
    // The level started from the park its file held, not from nothing.
    bool parkRestored = false;
    // The level's start was tapped.
    bool started = false;
};
