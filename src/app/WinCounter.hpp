// Counts the levels won during a run, for the report. Each scene has its own level controller, so
// the one to watch is looked up again after every scene load; a controller counts once, however
// long it stays won.
#pragma once

#include "common/Handle.hpp"

class GameController;

namespace platform
{
class Engine;
}

class WinCounter
{
public:
    // Call once after every frame (and once before the first).
    void AfterFrame(platform::Engine& engine);
    int Won() const { return won_; }

private:
    Ref<GameController> watched_;
    int seenLoads_ = -1;
    bool counted_ = false;
    int won_ = 0;
};
