/*
 * Moves a fixed pool of coins along arcs, each by its own progress value. Starting fills the pool,
 * Launch claims a coin and sets its progress to 0, and Advance, fed the frame time by onFrame,
 * raises it until the coin lands. A negative progress marks a free coin, which Launch looks for
 * first and Advance skips.
 */
#include "park/CoinFlights.hpp"

#include "platform/assets/AssetDatabase.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Transform.hpp"

void CoinFlights::onStarted()
{
    if (!coinTemplate || !flights_.empty())
        return;
    flights_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        platform::GameObject* coin = platform::Instantiate(GetScene(), coinTemplate, &transform());
        if (!coin)
            return;
        Flight f;
        f.coin = Ref<platform::GameObject>(coin);
        f.renderer = Ref<platform::Renderer>(coin->GetComponentInChildren<platform::Renderer>());
        // Hidden rather than inactive: showing it again never touches the render world's roster.
        if (platform::Renderer* r = f.renderer.Get())
            r->SetVisible(false);
        flights_.push_back(f);
    }
}

void CoinFlights::onFrame()
{
    Advance(GetEngine().Time().deltaTime);
}

void CoinFlights::Launch(Vec3 from, Vec3 to)
{
    if (flights_.empty())
        return;
    Flight* chosen = &flights_.front();
    for (Flight& f : flights_)
    {
        if (f.t < 0)
        {
            chosen = &f;
            break;
        }
        if (f.t > chosen->t)
            chosen = &f;
    }
    chosen->from = from;
    chosen->to = to;
    chosen->t = 0;
    // Placed before it is made visible, so the coin does not appear where its last flight ended.
    Place(*chosen);
    if (platform::Renderer* r = chosen->renderer.Get())
        r->SetVisible(true);
}

void CoinFlights::Advance(float dt)
{
    // With a duration of 0.35, a frame of 0.07 seconds adds 0.2. A duration of zero or less gives
    // a full step, so the coin lands at the next update without a division by zero.
    const float step = duration > 0 ? dt / duration : 1.0f;
    for (Flight& f : flights_)
    {
        if (f.t < 0)
            continue;
        f.t += step;
        if (f.t >= 1)
        {
            f.t = -1;
            if (platform::Renderer* r = f.renderer.Get())
                r->SetVisible(false);
            continue;
        }
        Place(f);
    }
}

int CoinFlights::InFlight() const
{
    int n = 0;
    for (const Flight& f : flights_)
        n += f.t >= 0;
    return n;
}

void CoinFlights::Place(Flight& f) const
{
    platform::GameObject* coin = f.coin.Get();
    if (!coin)
        return;
    const float t = f.t;
    // The factor 4t(1 - t) is 0 at both ends and 1 halfway, so the lift peaks at exactly `height`;
    // at t = 0.25 it is 0.75 of that.
    const Vec3 p = f.from + (f.to - f.from) * t + Vec3(0, 4 * height * t * (1 - t), 0);
    coin->transform().SetPosition(p);
    // A turn and a half on the way: a coin tossed, not a disc sliding.
    coin->transform().SetRotation(Quat::Euler(0, 540 * t, 0));
}
