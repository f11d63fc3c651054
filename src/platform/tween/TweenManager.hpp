// Tweens: values that glide from where they are to where they should be, over frame time.
//
// The engine owns one manager (`engine.Tweens()`), advances it once per frame after the routines
// (completion callbacks run there) and discards every tween at shutdown. Game code builds tweens
// through it:
//
//     auto& tweens = GetEngine().Tweens();
//
//     // A property through getter and setter, linked to the component that owns it:
//     currentTween = tweens.To([this] { return mesh->BlendShapeWeight(index); },
//                              [this](float w) { mesh->SetBlendShapeWeight(index, w); }, count, 0.4f)
//                        .SetLink(this)
//                        .OnComplete([this, count] { CheckFull(count); })
//                        .Play();
//
//     // Transforms (linked to their object automatically):
//     tweens.Scale(corners, defaultScale * 1.1f, 0.2f);          // plays when dropped
//     tweens.Rotate(transform(), Vec3(0, 360, 0), 2.0f, RotateMode::FullTurn)
//         .SetEase(Ease::Linear)
//         .SetLoops(-1);
//
//     // Sequences: steps one after another (Append) or together (Join).
//     currentTween = tweens.Sequence()
//                        .Append(tweens.Scale(transform(), scale, duration * 0.5f))
//                        .Join(tweens.Jump(transform(), landing, jumpPower, 1, duration))
//                        .OnComplete([this] { PlayAnimRotate(); })
//                        .Play();
//     tweens.Sequence().AppendInterval(delay).OnComplete([this] { burst->Play(); });
//
//     tweens.Kill(currentTween);   // stops where it stands, no completion callback
//
// Rules:
// - A tween reads its start value when it begins: a standalone tween at its first update, a
//   sequence step when the sequence reaches it (after whatever precedes it in the sequence).
//   Tweens created during an update begin at the next one.
// - Time is frame time. A tween of duration d reaches its end value, and runs its completion
//   callback, at the update where the time summed over its updates reaches d (1e-6 of slack
//   absorbs float noise); a duration of 0 ends at its first update.
// - A tween whose ease is not set uses `DefaultEase` (Ease.hpp).
// - A tween is linked to the transform it animates and to any object named with SetLink; once
//   one of them is destroyed the tween ends without its callback. A sequence ends when any
//   object of any of its steps is destroyed.
// - Kill, KillAll and Complete are safe at any time, from inside completion callbacks and
//   setters too; killing an empty, ended or already killed handle does nothing.
// - The pool only grows: an update in steady state allocates nothing.
//
// Jump arc: the straight line from the start to the end position is followed with the ease;
// above it, each of the jumps rises and falls as the parabola h(u) = power × 4u(1 − u), where u
// runs from 0 to 1 over that jump's share of the duration in plain time (not eased). Every jump
// therefore takes the same time and peaks, at exactly `power` above the line, half-way through.
#pragma once

#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "platform/tween/Ease.hpp"
#include "platform/tween/TweenBuilder.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform
{
class Transform;
namespace tween_detail
{
enum class Kind : uint8_t;
}

class TweenManager
{
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // A value through getter and setter, from its value when the tween begins to `end`.
    TweenBuilder To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
    TweenBuilder To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
    TweenBuilder To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);

    // Transforms. Positions of Move and Jump are world positions; Scale is the local scale.
    TweenBuilder Move(Transform& transform, Vec3 end, float duration);
    TweenBuilder LocalMove(Transform& transform, Vec3 end, float duration);
    TweenBuilder Rotate(Transform& transform, const Quat& end, float duration);
    TweenBuilder Rotate(Transform& transform, Vec3 endEuler, float duration,
                        RotateMode mode = RotateMode::Shortest);
    TweenBuilder LocalRotate(Transform& transform, const Quat& end, float duration);
    TweenBuilder LocalRotate(Transform& transform, Vec3 endEuler, float duration,
                             RotateMode mode = RotateMode::Shortest);
    // Turns the transform's forward towards `worldPoint`, the way Transform::LookAt does, seen
    // from where the transform stands when the tween begins.
    TweenBuilder LookAt(Transform& transform, Vec3 worldPoint, float duration, Vec3 worldUp = Vec3::Up());
    TweenBuilder Scale(Transform& transform, Vec3 end, float duration);
    TweenBuilder Scale(Transform& transform, float uniformEnd, float duration)
    {
        return Scale(transform, Vec3(uniformEnd, uniformEnd, uniformEnd), duration);
    }
    // `jumpPower` is the height of every arc, `jumpCount` the number of arcs (at least 1).
    TweenBuilder Jump(Transform& transform, Vec3 end, float jumpPower, int jumpCount, float duration);

    SequenceBuilder Sequence();

    // Stops a tween or sequence where it stands, without completion callbacks. A sequence step
    // killed this way is skipped by its sequence.
    void Kill(TweenHandle handle);
    // Jumps a running tween to its end (a sequence: through every step still to come in the
    // current repetition) and runs its completion callbacks. False when it was not running.
    bool Complete(TweenHandle handle);
    // Discards every played tween at once, without callbacks. Before a scene reload this ensures
    // nothing of the old scene animates again.
    void KillAll();
    // Played and not yet ended (a step: its sequence is, and the step was not killed).
    bool IsActive(TweenHandle handle) const;
    // Played tweens and sequences that have not ended; steps are not counted.
    size_t ActiveCount() const { return activeCount_; }

    // The engine's pass: advances every running tween by `dt` seconds.
    void Update(float dt);

private:
    friend class BuilderBase;
    friend class TweenBuilder;
    friend class SequenceBuilder;

    tween_detail::Node& At(uint32_t index) const;
    tween_detail::Node* Lookup(TweenHandle handle) const;
    TweenHandle Allocate();
    void Free(uint32_t index);
    TweenBuilder NewTween(tween_detail::Kind kind, Transform* transform, float duration);
    template <class T>
    TweenBuilder NewValueTween(std::function<T()> get, std::function<void(T)> set, T end, float duration);
    TweenHandle Play(uint32_t index);

    bool LinksAlive(const tween_detail::Node& node) const;
    void Capture(tween_detail::Node& node);
    void Apply(tween_detail::Node& node, float progress);
    bool Seek(tween_detail::Node& node, double time);
    bool SeekSequence(tween_detail::Node& node, double time);
    void PlaySteps(tween_detail::Node& node, double localTime);
    void ApplyEnd(tween_detail::Node& node);
    void End(tween_detail::Node& node);
    void Finish(tween_detail::Node& node);
    void Sweep();

    struct Pool;
    std::unique_ptr<Pool> pool_;
    std::vector<uint32_t> running_; // roots being updated, in the order they were played
    std::vector<uint32_t> pending_; // roots played since the last update began
    size_t activeCount_ = 0;
    // Roots ended since the last sweep: while none has, the lists hold only live ones and a
    // sweep would keep them all.
    size_t unswept_ = 0;
    int busy_ = 0; // inside Update or Complete: slots are only marked, swept afterwards
};
} // namespace platform
