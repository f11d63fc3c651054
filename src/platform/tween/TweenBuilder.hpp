// Builders of tweens and sequences, handed out by TweenManager (see its header for usage).
//
// A builder holds a tween that is set up but not running yet. `Play()` starts it and returns
// its handle; appending it to a sequence hands it over to the sequence instead. A builder that
// is dropped without either plays itself, so `tweens.Scale(t, 1.1f, 0.2f);` as a statement runs.
// After Play or Append the builder is spent: further settings are refused with a logged error.
//
// Every setter has an rvalue twin, so a chain on a temporary stays a temporary: it can be kept in
// a variable (`TweenBuilder b = tweens.To(...).SetEase(...);`) or returned from a helper.
#pragma once

#include "common/Handle.hpp"
#include "platform/tween/Ease.hpp"

#include <cstdint>
#include <functional>
#include <utility>

namespace platform
{
class TweenManager;
namespace tween_detail
{
struct Node;
}

enum class LoopMode : uint8_t
{
    Restart, // each repetition starts again from the start value read when the tween began
    Yoyo,    // every second repetition runs backwards
};

enum class RotateMode : uint8_t
{
    Shortest, // turn the short way to the end rotation
    FullTurn, // interpolate the Euler angles themselves: (0,0,0) to (0,360,0) is a whole turn
};

class BuilderBase
{
public:
    BuilderBase(const BuilderBase&) = delete;
    BuilderBase& operator=(const BuilderBase&) = delete;

    // The handle the tween will have once played; a sequence step's handle answers IsActive.
    TweenHandle Handle() const;

protected:
    BuilderBase(TweenManager& manager, uint32_t index, uint32_t generation)
        : manager_(&manager), index_(index), generation_(generation)
    {
    }
    BuilderBase(BuilderBase&& o) noexcept;
    ~BuilderBase() = default;

    // The node while the builder may still change it; null, with a logged error, once spent.
    tween_detail::Node* Edit(const char* operation) const;
    bool Spent() const { return spent_ || !manager_; }
    TweenHandle PlayNode();

    void DoSetLoops(int count, LoopMode mode);
    void DoSetDelay(float seconds);
    void DoSetLink(const Trackable* object);
    void DoOnComplete(std::function<void()> callback);

    TweenManager* manager_;
    uint32_t index_;
    uint32_t generation_;
    bool spent_ = false;

    friend class SequenceBuilder;
    friend class TweenManager;
};

class TweenBuilder : public BuilderBase
{
public:
    TweenBuilder(TweenManager& manager, uint32_t index, uint32_t generation)
        : BuilderBase(manager, index, generation)
    {
    }
    TweenBuilder(TweenBuilder&&) noexcept = default;
    ~TweenBuilder();

    TweenBuilder& SetEase(Ease ease) &;
    TweenBuilder&& SetEase(Ease ease) && { return std::move(SetEase(ease)); }
    // `count` repetitions in all; -1 repeats without end (not allowed for a sequence step, which
    // then runs once).
    TweenBuilder& SetLoops(int count, LoopMode mode = LoopMode::Restart) &;
    TweenBuilder&& SetLoops(int count, LoopMode mode = LoopMode::Restart) &&
    {
        return std::move(SetLoops(count, mode));
    }
    // Waits before it begins; the start value is read when the wait is over.
    TweenBuilder& SetDelay(float seconds) &;
    TweenBuilder&& SetDelay(float seconds) && { return std::move(SetDelay(seconds)); }
    // The end value is an offset from the start value (for rotations given as angles, an
    // offset of the angles).
    TweenBuilder& SetRelative(bool relative = true) &;
    TweenBuilder&& SetRelative(bool relative = true) && { return std::move(SetRelative(relative)); }
    // Ends the tween, without its completion callback, once `object` is destroyed. Every tween a
    // component creates through getter and setter should be linked to that component.
    TweenBuilder& SetLink(const Trackable& object) & { return SetLink(&object); }
    TweenBuilder&& SetLink(const Trackable& object) && { return std::move(SetLink(object)); }
    TweenBuilder& SetLink(const Trackable* object) &;
    TweenBuilder&& SetLink(const Trackable* object) && { return std::move(SetLink(object)); }
    // Runs when the tween ends by itself or by Complete; never when it is killed. For a sequence
    // step: when that step ends.
    TweenBuilder& OnComplete(std::function<void()> callback) &;
    TweenBuilder&& OnComplete(std::function<void()> callback) &&
    {
        return std::move(OnComplete(std::move(callback)));
    }

    TweenHandle Play() { return PlayNode(); }
};

class SequenceBuilder : public BuilderBase
{
public:
    SequenceBuilder(TweenManager& manager, uint32_t index, uint32_t generation)
        : BuilderBase(manager, index, generation)
    {
    }
    SequenceBuilder(SequenceBuilder&&) noexcept = default;
    ~SequenceBuilder();

    // After everything added so far.
    SequenceBuilder& Append(TweenBuilder& step) &;
    SequenceBuilder&& Append(TweenBuilder& step) && { return std::move(Append(step)); }
    SequenceBuilder& Append(TweenBuilder&& step) & { return Append(step); }
    SequenceBuilder&& Append(TweenBuilder&& step) && { return std::move(Append(step)); }
    // At the same time as the step appended or inserted last (at 0 if there is none).
    SequenceBuilder& Join(TweenBuilder& step) &;
    SequenceBuilder&& Join(TweenBuilder& step) && { return std::move(Join(step)); }
    SequenceBuilder& Join(TweenBuilder&& step) & { return Join(step); }
    SequenceBuilder&& Join(TweenBuilder&& step) && { return std::move(Join(step)); }
    // At `seconds` into the sequence, whatever else runs then.
    SequenceBuilder& Insert(float seconds, TweenBuilder& step) &;
    SequenceBuilder&& Insert(float seconds, TweenBuilder& step) &&
    {
        return std::move(Insert(seconds, step));
    }
    SequenceBuilder& Insert(float seconds, TweenBuilder&& step) & { return Insert(seconds, step); }
    SequenceBuilder&& Insert(float seconds, TweenBuilder&& step) &&
    {
        return std::move(Insert(seconds, step));
    }
    // A wait after everything added so far.
    SequenceBuilder& AppendInterval(float seconds) &;
    SequenceBuilder&& AppendInterval(float seconds) && { return std::move(AppendInterval(seconds)); }
    SequenceBuilder& AppendCallback(std::function<void()> callback) &;
    SequenceBuilder&& AppendCallback(std::function<void()> callback) &&
    {
        return std::move(AppendCallback(std::move(callback)));
    }
    SequenceBuilder& InsertCallback(float seconds, std::function<void()> callback) &;
    SequenceBuilder&& InsertCallback(float seconds, std::function<void()> callback) &&
    {
        return std::move(InsertCallback(seconds, std::move(callback)));
    }

    // Each repetition plays every step again from the start values they read the first time.
    SequenceBuilder& SetLoops(int count) &;
    SequenceBuilder&& SetLoops(int count) && { return std::move(SetLoops(count)); }
    SequenceBuilder& SetDelay(float seconds) &;
    SequenceBuilder&& SetDelay(float seconds) && { return std::move(SetDelay(seconds)); }
    SequenceBuilder& SetLink(const Trackable& object) & { return SetLink(&object); }
    SequenceBuilder&& SetLink(const Trackable& object) && { return std::move(SetLink(object)); }
    SequenceBuilder& SetLink(const Trackable* object) &;
    SequenceBuilder&& SetLink(const Trackable* object) && { return std::move(SetLink(object)); }
    // Runs when the whole sequence ends, after the callbacks of its last steps.
    SequenceBuilder& OnComplete(std::function<void()> callback) &;
    SequenceBuilder&& OnComplete(std::function<void()> callback) &&
    {
        return std::move(OnComplete(std::move(callback)));
    }

    // One repetition, as built so far.
    float Duration() const;

    TweenHandle Play() { return PlayNode(); }

private:
    SequenceBuilder& Add(TweenBuilder& step, float start, bool setsJoinPoint, const char* operation);
};
} // namespace platform
