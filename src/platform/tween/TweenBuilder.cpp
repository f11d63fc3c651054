/*
 * Configures tween nodes that live in a TweenManager, while the builder holds only an index and a
 * generation. Changes to a node go through Edit, which allows them only while the node is still
 * being built. A builder ends by playing its node, at the latest in its destructor, or by handing
 * it to a sequence through Add; both mark it spent. A sequence places its steps by start time and
 * tracks its length and the start that Join uses.
 */
#include "platform/tween/TweenBuilder.hpp"

#include "platform/log/Log.hpp"
#include "platform/tween/TweenManager.hpp"
#include "platform/tween/TweenNode.hpp"

#include <algorithm>
#include <string>

namespace platform
{
using namespace tween_detail;

namespace
{
// -1 stands for endless. 0 becomes 1, -5 becomes -1 and 3 stays 3.
int LoopCount(int count)
{
    if (count == 0)
        return 1;
    return count < -1 ? -1 : count;
}
} // namespace

BuilderBase::BuilderBase(BuilderBase&& o) noexcept
    : manager_(o.manager_), index_(o.index_), generation_(o.generation_), spent_(o.spent_)
{
    // The source is marked spent so that two builders never play or edit the same node.
    o.spent_ = true;
}

TweenHandle BuilderBase::Handle() const
{
    return manager_ ? TweenHandle{index_, generation_} : TweenHandle{};
}

Node* BuilderBase::Edit(const char* operation) const
{
    if (!Spent())
    {
        // The builder's own flag is not enough: the node is looked up by handle each time and must
        // still be in the Building state.
        Node* n = manager_->Lookup(Handle());
        if (n && n->state == State::Building)
            return n;
    }
    Log::Error(std::string("Tween builder: ") + operation +
               " after the tween was played or appended; ignored");
    return nullptr;
}

TweenHandle BuilderBase::PlayNode()
{
    if (!Edit("Play"))
        return {};
    // Set before the manager takes over, so the destructor does not play the node a second time.
    spent_ = true;
    return manager_->Play(index_);
}

void BuilderBase::DoSetLoops(int count, LoopMode mode)
{
    if (Node* n = Edit("SetLoops"))
    {
        n->loops = LoopCount(count);
        n->loopMode = mode;
    }
}

void BuilderBase::DoSetDelay(float seconds)
{
    if (Node* n = Edit("SetDelay"))
        n->delay = NonNegative(seconds);
}

void BuilderBase::DoSetLink(const Trackable* object)
{
    // Null clears the link. An object that is no longer tracked gets GoneObject, which keeps it
    // apart from having no link at all.
    if (Node* n = Edit("SetLink"))
        n->link = !object ? ObjectId{} : (object->IsTracked() ? object->TrackId() : GoneObject);
}

void BuilderBase::DoOnComplete(std::function<void()> callback)
{
    if (Node* n = Edit("OnComplete"))
        n->onComplete = std::move(callback);
}

// ---------------------------------------------------------------------------------------------

TweenBuilder::~TweenBuilder()
{
    // A builder used as a temporary therefore starts its tween at the end of the statement,
    // without a call to play it.
    if (!Spent())
        PlayNode();
}

TweenBuilder& TweenBuilder::SetEase(Ease ease) &
{
    if (Node* n = Edit("SetEase"))
        n->ease = ease;
    return *this;
}

TweenBuilder& TweenBuilder::SetLoops(int count, LoopMode mode) &
{
    DoSetLoops(count, mode);
    return *this;
}

TweenBuilder& TweenBuilder::SetDelay(float seconds) &
{
    DoSetDelay(seconds);
    return *this;
}

TweenBuilder& TweenBuilder::SetRelative(bool relative) &
{
    if (Node* n = Edit("SetRelative"))
        n->relative = relative;
    return *this;
}

TweenBuilder& TweenBuilder::SetLink(const Trackable* object) &
{
    DoSetLink(object);
    return *this;
}

TweenBuilder& TweenBuilder::OnComplete(std::function<void()> callback) &
{
    DoOnComplete(std::move(callback));
    return *this;
}

// ---------------------------------------------------------------------------------------------

SequenceBuilder::~SequenceBuilder()
{
    if (!Spent())
        PlayNode();
}

SequenceBuilder& SequenceBuilder::Add(TweenBuilder& step, float start, bool setsJoinPoint,
                                      const char* operation)
{
    Node* seq = Edit(operation);
    Node* n = step.Edit(operation);
    // Both builders are checked before anything changes. A step refused here or for its manager is
    // not marked spent, so if it was still usable it plays on its own when its builder is
    // destroyed.
    if (!seq || !n)
        return *this;
    if (step.manager_ != manager_)
    {
        Log::Error(std::string("Tween builder: ") + operation + " of a tween from another manager; ignored");
        return *this;
    }
    // An endless step would have no finite end, and a count of -1 would make the span below wrong.
    if (n->loops < 0)
    {
        Log::Warning("An endless tween cannot be a sequence step: it runs once");
        n->loops = 1;
    }
    // From here the sequence owns the node: the new state makes further edits fail, and the spent
    // flag keeps the step's destructor from playing it.
    n->state = State::Step;
    n->owner = Handle();
    step.spent_ = true;

    SequenceData& s = *seq->sequence;
    start = NonNegative(start);
    // The delay counts once and the duration once per loop: delay 0.5, duration 2 and 3 loops span
    // 6.5 seconds.
    float span = n->delay + n->duration * static_cast<float>(n->loops);
    // Keeps steps sorted by start, with equal starts in the order they were added: a new step at 1
    // among 0, 1, 1, 2 goes just before the 2.
    auto at = std::upper_bound(s.steps.begin(), s.steps.end(), start,
                               [](float t, const SequenceStep& other) { return t < other.start; });
    s.steps.insert(at, SequenceStep{step.index_, start, span, false});
    // A step that ends inside the sequence does not shorten it: one at 1 spanning 0.5 leaves a
    // length of 4 as it is.
    s.duration = std::max(s.duration, start + span);
    if (setsJoinPoint)
        s.lastStart = start;
    return *this;
}

SequenceBuilder& SequenceBuilder::Append(TweenBuilder& step) &
{
    Node* seq = Edit("Append");
    // The current length is the new step's start. Appending a 1 second tween to a 2 second
    // sequence starts it at 2, makes the length 3 and moves the join point to 2.
    return seq ? Add(step, seq->sequence->duration, true, "Append") : *this;
}

SequenceBuilder& SequenceBuilder::Join(TweenBuilder& step) &
{
    Node* seq = Edit("Join");
    return seq ? Add(step, seq->sequence->lastStart, true, "Join") : *this;
}

SequenceBuilder& SequenceBuilder::Insert(float seconds, TweenBuilder& step) &
{
    return Add(step, seconds, true, "Insert");
}

SequenceBuilder& SequenceBuilder::AppendInterval(float seconds) &
{
    // The join point stays put, so a Join after the interval still starts with the step before it.
    if (Node* seq = Edit("AppendInterval"))
        seq->sequence->duration += NonNegative(seconds);
    return *this;
}

SequenceBuilder& SequenceBuilder::AppendCallback(std::function<void()> callback) &
{
    Node* seq = Edit("AppendCallback");
    return seq ? InsertCallback(seq->sequence->duration, std::move(callback)) : *this;
}

SequenceBuilder& SequenceBuilder::InsertCallback(float seconds, std::function<void()> callback) &
{
    if (!Edit("InsertCallback"))
        return *this;
    // A callback is a zero-length tween whose completion is the call. Add marks this local builder
    // spent, so leaving the function does not play it.
    TweenBuilder step = manager_->NewTween(Kind::Callback, nullptr, 0.0f);
    step.OnComplete(std::move(callback));
    // Passing false leaves the join point alone, so a Join after a callback still lines up with
    // the last tween.
    return Add(step, seconds, false, "InsertCallback");
}

SequenceBuilder& SequenceBuilder::SetLoops(int count) &
{
    DoSetLoops(count, LoopMode::Restart);
    return *this;
}

SequenceBuilder& SequenceBuilder::SetDelay(float seconds) &
{
    DoSetDelay(seconds);
    return *this;
}

SequenceBuilder& SequenceBuilder::SetLink(const Trackable* object) &
{
    DoSetLink(object);
    return *this;
}

SequenceBuilder& SequenceBuilder::OnComplete(std::function<void()> callback) &
{
    DoOnComplete(std::move(callback));
    return *this;
}

float SequenceBuilder::Duration() const
{
    // Asking a spent builder is not an error, so this avoids Edit and its log message. The result
    // covers the steps and intervals of one pass, without the sequence's own delay or loops.
    if (Spent())
        return 0.0f;
    const Node* n = manager_->Lookup(Handle());
    return n && n->sequence ? n->sequence->duration : 0.0f;
}
} // namespace platform
