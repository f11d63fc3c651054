/*
 * Turns the joined coins from a single looping tween, whose updates reach Turn. Add and Remove
 * keep three things in step: the packed array, the `spinPlace_` of the coins in it and the count
 * of entries without a mesh. The entries hold plain pointers to their coins, so a coin has to
 * leave before it is destroyed; Coin does this when it is disabled.
 */
#include "economy/CoinSpin.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/scene/GameObject.hpp"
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
    time_ = &coin.GetEngine().Time();
    rendering_ = &coin.GetEngine().Rendering();
    platform::Transform& t = coin.Turning();
    // Chosen so that the clock's turn times `from` gives the present rotation, and joining causes
    // no jump. A coin at 0 degrees joining at 90 gets -90, and shows 30 when the clock reaches
    // 120.
    const Quat from = turn_.Inverse() * t.LocalRotation();
    platform::Renderer* mesh = t.gameObject().GetComponent<platform::Renderer>();
    const Turning turning{Ref<platform::Transform>(&t), from, &coin, Ref<platform::Renderer>(mesh),
                          mesh == nullptr};
    if (coin.spinPlace_ < 0)
    {
        coin.spinPlace_ = static_cast<int>(turning_.size());
        turning_.push_back(turning);
    }
    else
    {
        // A coin that joins again has its entry replaced, so the old entry's share of the count
        // comes off before the new one is added.
        meshless_ -= turning_[static_cast<size_t>(coin.spinPlace_)].meshless ? 1 : 0;
        turning_[static_cast<size_t>(coin.spinPlace_)] = turning;
    }
    meshless_ += turning.meshless ? 1 : 0;
}

void CoinSpin::Remove(Coin& coin, platform::TweenManager& tweens)
{
    const int place = coin.spinPlace_;
    // Does nothing unless the place really holds this coin, so a repeated call cannot take out
    // another one.
    if (place < 0 || static_cast<size_t>(place) >= turning_.size() || turning_[size_t(place)].coin != &coin)
        return;
    coin.spinPlace_ = -1;
    meshless_ -= turning_[size_t(place)].meshless ? 1 : 0;
    // With five entries, removing place 1 moves the entry at place 4 there and tells its coin.
    // When the leaving coin is the last entry, nothing has to move.
    if (static_cast<size_t>(place) + 1 != turning_.size())
    {
        turning_[size_t(place)] = turning_.back();
        turning_[size_t(place)].coin->spinPlace_ = place;
    }
    turning_.pop_back();
    if (turning_.empty() && clock_)
    {
        tweens.Kill(clock_);
        clock_ = {};
    }
}

void CoinSpin::Turn(float degrees)
{
    // Stored ahead of the early return, so a coin that joins while nothing is viewed still
    // measures against the current turn.
    turn_ = Quat::AngleAxis(degrees, Vec3::Up());
    // The clock runs before this frame's render list, so "drawn" means in the last frame's.
    const uint64_t shown = time_ && time_->frameCount > 0 ? time_->frameCount - 1 : 0;
    // Nothing draws the frames (a headless run): not one coin to look at, and thousands of them
    // scattered in memory.
    if (meshless_ == 0 && rendering_ && !rendering_->Viewed())
        return;
    for (Turning& t : turning_)
    {
        // A mesh gone since is drawn no more.
        const platform::Renderer* mesh = t.meshless ? nullptr : t.mesh.Get();
        // In frame 100 a mesh has to have been drawn in frame 99 or later; entries that joined
        // without a mesh pass regardless.
        if (!t.meshless && (!mesh || mesh->DrawnFrame() < shown))
            continue;
        if (platform::Transform* transform = t.transform.Get())
            transform->SetLocalRotation(turn_ * t.from);
    }
}
