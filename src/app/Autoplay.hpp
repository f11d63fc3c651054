// A bot that plays a level the way a person would, through the same two inputs a player has:
// the stick's two axes and taps on the screen's buttons. It watches the scene to decide where to
// go: start tap, buy trampolines, fetch air at the pump and empty it into trampolines, pick up
// coins, buy upgrades, and continue to the next level after a win.
//
// It draws no random numbers and reads no clock of its own, so a run with a fixed seed and frame
// time replays exactly.
#pragma once

#include "common/Math.hpp"

#include <string>
#include <vector>

namespace platform
{
class Engine;
class Button;
} // namespace platform

class AutoplayBot
{
public:
    // Pushes this frame's input: at most one stick event and one half of a tap.
    void BeforeFrame(platform::Engine& engine, float dt);

    // What the bot is doing, for a debugging line.
    const std::string& Goal() const { return goal_; }

private:
    enum class Task
    {
        None,
        BuyTrampoline,
        Pump,
        FillTrampoline,
        Coin,
        Upgrade,
        Idle,
    };

    void Decide(platform::Engine& engine);
    // Steers towards `target` along the walkable mesh; true once within `radius`.
    bool SteerTo(platform::Engine& engine, Vec3 target, float radius);
    void Stick(platform::Engine& engine, Vec2 axes);
    // The first half of a tap on the button's centre; the release follows at the next frame.
    bool Tap(platform::Engine& engine, const platform::Button& button);

    Task task_ = Task::None;
    int taskIndex_ = -1;
    Vec3 target_;
    float radius_ = 0.3f;
    float taskTime_ = 0;
    float decideTimer_ = 0;
    float tapCooldown_ = 0;
    bool releasePending_ = false;
    Vec2 releaseAt_;
    Vec2 lastStick_{0, 0};
    std::vector<Vec3> path_;
    size_t pathIndex_ = 0;
    Vec3 pathTarget_;
    float pathAge_ = 0;
    std::string goal_;
    std::string lastGoal_;
};
