// How a visitor drops a coin and how the player collects it, without either knowing the coin's
// animation. The player's coin trigger finds this on the scene object of the collider it touches.
#pragma once

#include "common/Math.hpp"

#include <functional>

namespace platform
{
class Transform;
}

class ICoin
{
public:
    virtual ~ICoin() = default;

    // Pops out at `position` and lands somewhere around `positionDrop`.
    virtual void Spawn(Vec3 position, Vec3 positionDrop) = 0;
    // Flies into `target` (read anew every frame, so it homes in on a moving player), then calls
    // `endAnim` once with the coin's value, if given, and removes the whole coin.
    virtual void PickUp(platform::Transform& target, std::function<void(int)> endAnim) = 0;
};
