// The spin of every waiting coin of an engine, driven by one clock: a park may lay out thousands
// of waiting coins, and a tween of its own for each cost more a frame than the rest of the coin.
//
// The clock is one endless tween, a full turn about the vertical every `Period` seconds of tween
// time, started when the first coin joins and killed when the last one leaves (a scene reload
// kills it too; the next coin to join starts it again). A coin that joins keeps the clock's turn
// at that moment against its spin transform's rotation then, and from the clock's next update
// on turns as if it had a tween of its own begun when it joined.
#pragma once

#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "economy/Coin.hpp"

#include <cstddef>
#include <vector>

namespace platform
{
class Renderer;
class RenderWorld;
class TweenManager;
struct FrameTime;
} // namespace platform

class CoinSpin
{
public:
    static constexpr float Period = 2.0f;

    void Add(Coin& coin, platform::TweenManager& tweens);
    void Remove(Coin& coin, platform::TweenManager& tweens);
    size_t Count() const { return turning_.size(); }

private:
    void Turn(float degrees);

    // One a waiting coin, packed so that a turn walks one array and the transforms, not the
    // coins; a coin keeps its place (Coin::spinPlace_), and the last one fills a place left.
    struct Turning
    {
        Ref<platform::Transform> transform;
        Quat from; // the rotation against the clock's
        Coin* coin;
        // The coin's mesh: a coin that was not drawn last frame is not turned (its turn is
        // absolute, so it shows the right one from its second frame back on screen).
        Ref<platform::Renderer> mesh;
        bool meshless; // joined without one
    };
    std::vector<Turning> turning_;
    size_t meshless_ = 0; // joined without a mesh: turned whether anything is drawn or not
    const platform::FrameTime* time_ = nullptr;
    const platform::RenderWorld* rendering_ = nullptr;
    TweenHandle clock_;
    Quat turn_ = Quat::Identity(); // the clock's at its last update
};
