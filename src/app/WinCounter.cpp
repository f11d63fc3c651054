/*
 * Polls the level controller after each frame and adds one win per scene load.
 */
#include "app/WinCounter.hpp"

#include "flow/GameController.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"

void WinCounter::AfterFrame(platform::Engine& engine)
{
    // Starting at -1 makes the first call look the controller up too.
    if (engine.SceneLoads() != seenLoads_)
    {
        seenLoads_ = engine.SceneLoads();
        watched_ = engine.GetScene().FindObjectOfType<GameController>();
        counted_ = false;
    }
    if (!counted_ && watched_ && watched_->IsWon())
    {
        counted_ = true;
        ++won_;
    }
}
