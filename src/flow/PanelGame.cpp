#include "flow/PanelGame.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/tween/TweenManager.hpp"
#include "platform/ui/Graphic.hpp"

#include <string>

void PanelGame::SetTextCountCoins(int count)
{
    platform::Text& text = *textCountCoins;
    text.SetText(std::to_string(count));
    // The first number a level shows is no change, and the same number again neither.
    const bool changed = counted_ && count != count_;
    counted_ = true;
    count_ = count;
    if (!changed)
        return;
    platform::TweenManager& tweens = GetEngine().Tweens();
    platform::Transform& t = text.transform();
    // A bump during a bump starts again from the rest size rather than growing on the last one.
    tweens.Kill(bump_);
    t.SetLocalScale(Vec3::One());
    bump_ = tweens.Sequence()
                .Append(tweens.Scale(t, bumpScale, bumpDuration * 0.4f).SetEase(platform::Ease::OutQuad))
                .Append(tweens.Scale(t, 1.0f, bumpDuration * 0.6f).SetEase(platform::Ease::InOutQuad))
                .Play();
}
