#include "economy/CoinSpin.hpp"

#include "platform/scene/Transform.hpp"
#include "platform/tween/TweenManager.hpp"

void CoinSpin::Add(Coin& coin, platform::TweenManager& tweens)
{
    if (!tweens.IsActive(clock_))
    {
        turn_ = Quat::Identity();
        clock_ = tweens.To([] { return 0.0f; }, [this](float degrees) { Turn(degrees); }, 360.0f, Period)
                     .SetEase(platform::Ease::Linear)
                     .SetLoops(-1, platform::LoopMode::Restart)
                     .Play();
    }
    coin.spinFrom_ = turn_.Inverse() * coin.Turning().LocalRotation();
    coins_.Add(coin);
}

void CoinSpin::Remove(Coin& coin, platform::TweenManager& tweens)
{
    coins_.Remove(coin);
    if (coins_.Size() == 0 && clock_)
    {
        tweens.Kill(clock_);
        clock_ = {};
    }
}

void CoinSpin::Turn(float degrees)
{
    turn_ = Quat::AngleAxis(degrees, Vec3::Up());
    coins_.ForEach([this](Coin& coin) { coin.Turning().SetLocalRotation(turn_ * coin.spinFrom_); });
}
