// The tween manager.
//
// Index of this file:
//   Pool          the node pool (a SlotPool: slots never move, handles carry generations)
//   Creation      the factory functions behind the public builders
//   Control       Kill, Complete, KillAll, IsActive
//   Update        the per-frame pass, as a pipeline over the running list
//   Evaluation    start values, progress along loops, sequences
//
// Performance rules: an update in steady state allocates nothing; the running list is walked
// in place and only compacted after the walk; a slot's address never changes, so a callback that
// creates tweens (and grows the pool) cannot invalidate the node being updated.

#include "platform/tween/TweenManager.hpp"

#include "common/SlotPool.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/tween/TweenNode.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform
{
using namespace tween_detail;

namespace
{
// Float noise in summed frame times: a tween this close to its end has reached it.
constexpr double TimeSlack = 1e-6;

// A turn through Euler angles. Most are spins about the vertical alone (a field of coins turns
// every frame): then Quat::Euler's product is its one factor, without two more sines and products.
Quat EulerTurn(Vec3 angles)
{
    if (angles.x == 0.0f && angles.z == 0.0f)
        return Quat::AngleAxis(angles.y, Vec3::Up());
    return Quat::Euler(angles);
}

bool IsLive(State s)
{
    return s == State::Pending || s == State::Running;
}

ObjectId IdOf(const Trackable* object)
{
    if (!object)
        return {};
    return object->IsTracked() ? object->TrackId() : GoneObject;
}

// The tweens of a value through getter and setter differ only in these.
template <class T>
struct TweenedValue;
template <>
struct TweenedValue<float>
{
    using Access = FloatAccess;
    static constexpr Kind kind = Kind::Float;
    static constexpr const char* name = "float";
    static Vec3 Stored(float v) { return {v, 0, 0}; }
};
template <>
struct TweenedValue<Vec2>
{
    using Access = Vec2Access;
    static constexpr Kind kind = Kind::Vector2;
    static constexpr const char* name = "Vec2";
    static Vec3 Stored(Vec2 v) { return {v.x, v.y, 0}; }
};
template <>
struct TweenedValue<Vec3>
{
    using Access = Vec3Access;
    static constexpr Kind kind = Kind::Vector3;
    static constexpr const char* name = "Vec3";
    static Vec3 Stored(Vec3 v) { return v; }
};
} // namespace

// ---------------------------------------------------------------------------------------------
// Pool

struct TweenManager::Pool : SlotPool<Node, TweenTag>
{
};

TweenManager::TweenManager() : pool_(std::make_unique<Pool>()) {}

TweenManager::~TweenManager() = default;

Node& TweenManager::At(uint32_t index) const
{
    return (*pool_)[index];
}

Node* TweenManager::Lookup(TweenHandle handle) const
{
    Node* n = pool_->Get(handle);
    return n && n->state != State::Free ? n : nullptr;
}

TweenHandle TweenManager::Allocate()
{
    return pool_->Acquire();
}

void TweenManager::Free(uint32_t index)
{
    Node& n = At(index);
    std::unique_ptr<SequenceData> keep = std::move(n.sequence);
    if (keep)
    {
        for (const SequenceStep& step : keep->steps)
            Free(step.node);
        keep->steps.clear();
        keep->links.clear();
    }
    n = Node{};
    n.sequence = std::move(keep); // its vectors keep their capacity for the slot's next sequence
    pool_->Release(pool_->HandleAt(index));
}

// ---------------------------------------------------------------------------------------------
// Creation

TweenBuilder TweenManager::NewTween(Kind kind, Transform* transform, float duration)
{
    TweenHandle h = Allocate();
    Node& n = At(h.index);
    n.state = State::Building;
    n.kind = kind;
    n.duration = NonNegative(duration);
    n.transform = transform;
    if (transform)
        n.target = IdOf(transform);
    return TweenBuilder(*this, h.index, h.generation);
}

template <class T>
TweenBuilder TweenManager::NewValueTween(std::function<T()> get, std::function<void(T)> set, T end,
                                         float duration)
{
    using Value = TweenedValue<T>;
    if (!get || !set)
    {
        Log::Error(std::string("Tween of a ") + Value::name +
                   " without getter or setter: it will change nothing");
        get = [] { return T{}; };
        set = [](T) {};
    }
    TweenBuilder b = NewTween(Value::kind, nullptr, duration);
    Node& n = At(b.index_);
    n.access = typename Value::Access{std::move(get), std::move(set)};
    n.end = Value::Stored(end);
    return b;
}

TweenBuilder TweenManager::To(std::function<float()> get, std::function<void(float)> set, float end,
                              float duration)
{
    return NewValueTween(std::move(get), std::move(set), end, duration);
}

TweenBuilder TweenManager::To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end,
                              float duration)
{
    return NewValueTween(std::move(get), std::move(set), end, duration);
}

TweenBuilder TweenManager::To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
                              float duration)
{
    return NewValueTween(std::move(get), std::move(set), end, duration);
}

TweenBuilder TweenManager::Move(Transform& transform, Vec3 end, float duration)
{
    TweenBuilder b = NewTween(Kind::Position, &transform, duration);
    At(b.index_).end = end;
    return b;
}

TweenBuilder TweenManager::LocalMove(Transform& transform, Vec3 end, float duration)
{
    TweenBuilder b = NewTween(Kind::LocalPosition, &transform, duration);
    At(b.index_).end = end;
    return b;
}

TweenBuilder TweenManager::Rotate(Transform& transform, const Quat& end, float duration)
{
    TweenBuilder b = NewTween(Kind::Rotation, &transform, duration);
    Node& n = At(b.index_);
    n.endRotation = end.Normalized();
    n.quatEnd = true;
    return b;
}

TweenBuilder TweenManager::Rotate(Transform& transform, Vec3 endEuler, float duration, RotateMode mode)
{
    TweenBuilder b =
        NewTween(mode == RotateMode::FullTurn ? Kind::EulerRotation : Kind::Rotation, &transform, duration);
    At(b.index_).end = endEuler;
    return b;
}

TweenBuilder TweenManager::LocalRotate(Transform& transform, const Quat& end, float duration)
{
    TweenBuilder b = NewTween(Kind::LocalRotation, &transform, duration);
    Node& n = At(b.index_);
    n.endRotation = end.Normalized();
    n.quatEnd = true;
    return b;
}

TweenBuilder TweenManager::LocalRotate(Transform& transform, Vec3 endEuler, float duration, RotateMode mode)
{
    TweenBuilder b = NewTween(mode == RotateMode::FullTurn ? Kind::LocalEulerRotation : Kind::LocalRotation,
                              &transform, duration);
    At(b.index_).end = endEuler;
    return b;
}

TweenBuilder TweenManager::LookAt(Transform& transform, Vec3 worldPoint, float duration, Vec3 worldUp)
{
    TweenBuilder b = NewTween(Kind::LookAt, &transform, duration);
    Node& n = At(b.index_);
    n.end = worldPoint;
    n.up = worldUp;
    return b;
}

TweenBuilder TweenManager::Scale(Transform& transform, Vec3 end, float duration)
{
    TweenBuilder b = NewTween(Kind::LocalScale, &transform, duration);
    At(b.index_).end = end;
    return b;
}

TweenBuilder TweenManager::Jump(Transform& transform, Vec3 end, float jumpPower, int jumpCount,
                                float duration)
{
    TweenBuilder b = NewTween(Kind::Jump, &transform, duration);
    Node& n = At(b.index_);
    n.end = end;
    n.jumpPower = jumpPower;
    n.jumpCount = jumpCount > 1 ? jumpCount : 1;
    return b;
}

SequenceBuilder TweenManager::Sequence()
{
    TweenHandle h = Allocate();
    Node& n = At(h.index);
    n.state = State::Building;
    n.kind = Kind::Sequence;
    if (!n.sequence)
        n.sequence = std::make_unique<SequenceData>();
    SequenceData& s = *n.sequence;
    s.steps.clear();
    s.links.clear();
    s.duration = 0;
    s.lastStart = 0;
    s.repetition = 0;
    return SequenceBuilder(*this, h.index, h.generation);
}

TweenHandle TweenManager::Play(uint32_t index)
{
    Node& n = At(index);
    if (n.kind == Kind::Sequence)
    {
        std::vector<ObjectId>& links = n.sequence->links;
        auto add = [&links](ObjectId id)
        {
            if (id && std::find(links.begin(), links.end(), id) == links.end())
                links.push_back(id);
        };
        add(n.link);
        for (const SequenceStep& step : n.sequence->steps)
        {
            add(At(step.node).target);
            add(At(step.node).link);
        }
    }
    n.state = State::Pending;
    pending_.push_back(index);
    ++activeCount_;
    return pool_->HandleAt(index);
}

// ---------------------------------------------------------------------------------------------
// Control

void TweenManager::End(Node& node)
{
    node.state = State::Ended;
    --activeCount_;
    ++unswept_;
}

void TweenManager::Finish(Node& node)
{
    End(node);
    // Called in place: the slot is not freed before the sweep, so the callback may kill or
    // create tweens, even this one.
    if (node.onComplete)
        node.onComplete();
}

void TweenManager::Kill(TweenHandle handle)
{
    Node* n = Lookup(handle);
    if (!n)
        return;
    if (IsLive(n->state))
        End(*n);
    else if (n->state == State::Step)
        n->state = State::Ended; // skipped by its sequence, freed with it
}

bool TweenManager::Complete(TweenHandle handle)
{
    Node* n = Lookup(handle);
    if (!n || !IsLive(n->state) || n->completing)
        return false;
    if (!LinksAlive(*n))
    {
        End(*n);
        return false;
    }
    ++busy_;
    n->completing = true;
    if (n->kind == Kind::Sequence)
        PlaySteps(*n, n->sequence->duration);
    else
    {
        if (!n->captured)
            Capture(*n);
        ApplyEnd(*n);
    }
    bool completed = IsLive(n->state);
    if (completed)
        Finish(*n);
    if (--busy_ == 0)
        Sweep();
    return completed;
}

void TweenManager::KillAll()
{
    for (uint32_t index : running_)
        if (IsLive(At(index).state))
            End(At(index));
    for (uint32_t index : pending_)
        if (IsLive(At(index).state))
            End(At(index));
    if (busy_ == 0)
        Sweep();
}

bool TweenManager::IsActive(TweenHandle handle) const
{
    const Node* n = Lookup(handle);
    if (!n)
        return false;
    if (IsLive(n->state))
        return true;
    if (n->state != State::Step)
        return false;
    const Node* sequence = Lookup(n->owner);
    return sequence && IsLive(sequence->state);
}

void TweenManager::Sweep()
{
    if (unswept_ == 0)
        return;
    unswept_ = 0;
    auto sweep = [this](std::vector<uint32_t>& list)
    {
        size_t kept = 0;
        for (uint32_t index : list)
        {
            if (IsLive(At(index).state))
                list[kept++] = index;
            else
                Free(index);
        }
        list.resize(kept);
    };
    sweep(running_);
    sweep(pending_);
}

// ---------------------------------------------------------------------------------------------
// Update

void TweenManager::Update(float dt)
{
    if (!(dt >= 0.0f))
        dt = 0.0f;
    ++busy_;

    // 1. Tweens played since the last update join; those played from now on wait for the next.
    for (uint32_t index : pending_)
    {
        Node& n = At(index);
        if (n.state == State::Pending)
            n.state = State::Running;
        running_.push_back(index);
    }
    pending_.clear();

    // 2. Advance each root in play order. Callbacks and setters may end any tween, so the state
    //    is checked again after everything that runs game code.
    for (size_t k = 0, count = running_.size(); k < count; ++k)
    {
        Node& n = At(running_[k]);
        if (n.state != State::Running)
            continue;
        if (!LinksAlive(n))
        {
            End(n);
            continue;
        }
        n.time += dt;
        bool reached = n.kind == Kind::Sequence ? SeekSequence(n, n.time) : Seek(n, n.time);
        if (reached && n.state == State::Running)
            Finish(n);
    }

    // 3. Free the slots of everything that ended.
    if (--busy_ == 0)
        Sweep();
}

// ---------------------------------------------------------------------------------------------
// Evaluation

bool TweenManager::LinksAlive(const Node& node) const
{
    if (node.kind == Kind::Sequence)
    {
        for (ObjectId id : node.sequence->links)
            if (!liveness::IsAlive(id))
                return false;
        return true;
    }
    return (!node.target || liveness::IsAlive(node.target)) && (!node.link || liveness::IsAlive(node.link));
}

void TweenManager::Capture(Node& n)
{
    n.captured = true;
    Transform* t = n.transform;
    switch (n.kind)
    {
    case Kind::Float:
        n.start = {std::get<FloatAccess>(n.access).get(), 0, 0};
        break;
    case Kind::Vector2:
    {
        Vec2 v = std::get<Vec2Access>(n.access).get();
        n.start = {v.x, v.y, 0};
        break;
    }
    case Kind::Vector3:
        n.start = std::get<Vec3Access>(n.access).get();
        break;
    case Kind::Position:
    case Kind::Jump:
        n.start = t->Position();
        break;
    case Kind::LocalPosition:
        n.start = t->LocalPosition();
        break;
    case Kind::LocalScale:
        n.start = t->LocalScale();
        break;
    case Kind::Rotation:
    case Kind::LocalRotation:
    {
        n.startRotation = n.kind == Kind::Rotation ? t->Rotation() : t->LocalRotation();
        if (!n.quatEnd)
            n.endRotation = Quat::Euler(n.relative ? n.startRotation.EulerAngles() + n.end : n.end);
        return;
    }
    case Kind::EulerRotation:
        n.start = t->EulerAngles();
        break;
    case Kind::LocalEulerRotation:
        n.start = t->LocalEulerAngles();
        break;
    case Kind::LookAt:
    {
        n.startRotation = t->Rotation();
        Vec3 forward = n.end - t->Position();
        n.endRotation = forward.SqrLength() > 1e-12f ? Quat::LookRotation(forward, n.up) : n.startRotation;
        return;
    }
    case Kind::Sequence:
    case Kind::Callback:
        return;
    }
    if (n.relative)
        n.end += n.start;
}

void TweenManager::Apply(Node& n, float progress)
{
    float e = EaseValue(n.ease, progress);
    Transform* t = n.transform;
    switch (n.kind)
    {
    case Kind::Float:
        std::get_if<FloatAccess>(&n.access)->set(Lerp(n.start.x, n.end.x, e));
        break;
    case Kind::Vector2:
        std::get_if<Vec2Access>(&n.access)->set(
            Vec2(Lerp(n.start.x, n.end.x, e), Lerp(n.start.y, n.end.y, e)));
        break;
    case Kind::Vector3:
        std::get_if<Vec3Access>(&n.access)->set(Lerp(n.start, n.end, e));
        break;
    case Kind::Position:
        t->SetPosition(Lerp(n.start, n.end, e));
        break;
    case Kind::LocalPosition:
        t->SetLocalPosition(Lerp(n.start, n.end, e));
        break;
    case Kind::LocalScale:
        t->SetLocalScale(Lerp(n.start, n.end, e));
        break;
    case Kind::Rotation:
    case Kind::LookAt:
        t->SetRotation(SlerpUnclamped(n.startRotation, n.endRotation, e));
        break;
    case Kind::LocalRotation:
        t->SetLocalRotation(SlerpUnclamped(n.startRotation, n.endRotation, e));
        break;
    case Kind::EulerRotation:
        t->SetRotation(EulerTurn(Lerp(n.start, n.end, e)));
        break;
    case Kind::LocalEulerRotation:
        t->SetLocalRotation(EulerTurn(Lerp(n.start, n.end, e)));
        break;
    case Kind::Jump:
    {
        // The arcs run in plain time; see the jump arc in the header.
        float hops = progress * static_cast<float>(n.jumpCount);
        float u = progress >= 1.0f ? 0.0f : hops - std::floor(hops);
        Vec3 p = Lerp(n.start, n.end, e);
        p.y += n.jumpPower * 4.0f * u * (1.0f - u);
        t->SetPosition(p);
        break;
    }
    case Kind::Sequence:
    case Kind::Callback:
        break;
    }
}

void TweenManager::ApplyEnd(Node& n)
{
    // An even number of yoyo repetitions comes back to the start.
    bool atStart = n.loopMode == LoopMode::Yoyo && n.loops > 0 && n.loops % 2 == 0;
    Apply(n, atStart ? 0.0f : 1.0f);
}

// Puts a tween where it is `time` seconds after it was started (its delay included); true once
// it has reached its end. Only the start values are remembered, so a sequence can seek its steps
// with the same function.
bool TweenManager::Seek(Node& n, double time)
{
    double p = time - n.delay;
    if (p < -TimeSlack)
        return false;
    if (!n.captured)
        Capture(n);
    const double d = n.duration;
    if (d <= 0.0)
    {
        ApplyEnd(n);
        return n.loops >= 0;
    }
    double loop = std::floor((p + TimeSlack) / d);
    if (n.loops >= 0 && loop >= n.loops)
    {
        ApplyEnd(n);
        return true;
    }
    double f = std::clamp((p - loop * d) / d, 0.0, 1.0);
    if (n.loopMode == LoopMode::Yoyo && std::fmod(loop, 2.0) == 1.0)
        f = 1.0 - f;
    Apply(n, static_cast<float>(f));
    return false;
}

bool TweenManager::SeekSequence(Node& n, double time)
{
    SequenceData& s = *n.sequence;
    double p = time - n.delay;
    if (p < -TimeSlack)
        return false;
    const double d = s.duration;
    if (d <= 0.0)
    {
        // No length to play through: one repetition per update when endless, else all of them.
        do
        {
            PlaySteps(n, 0.0);
            if (!IsLive(n.state))
                return false;
            for (SequenceStep& step : s.steps)
                step.done = false;
        } while (n.loops >= 0 && ++s.repetition < n.loops);
        return n.loops >= 0;
    }
    double loop = std::floor((p + TimeSlack) / d);
    bool reached = n.loops >= 0 && loop >= n.loops;
    int64_t repetition = reached ? n.loops - 1 : static_cast<int64_t>(loop);
    while (s.repetition < repetition)
    {
        // Finish the repetition in play, so its last steps and callbacks happen, then rewind.
        PlaySteps(n, d);
        if (!IsLive(n.state))
            return false;
        for (SequenceStep& step : s.steps)
            step.done = false;
        ++s.repetition;
    }
    PlaySteps(n, reached ? d : std::clamp(p - loop * d, 0.0, d));
    return reached && IsLive(n.state);
}

void TweenManager::PlaySteps(Node& seq, double localTime)
{
    SequenceData& s = *seq.sequence;
    for (SequenceStep& step : s.steps)
    {
        if (step.done)
            continue;
        if (localTime + TimeSlack < step.start)
            break; // sorted by start: nothing later has begun either
        Node& n = At(step.node);
        if (n.state != State::Step)
        {
            step.done = true; // killed on its own
            continue;
        }
        bool ended = n.kind == Kind::Callback || Seek(n, std::max(0.0, localTime - step.start));
        if (!IsLive(seq.state))
            return;
        if (!ended)
            continue;
        step.done = true;
        if (n.state == State::Step && n.onComplete)
        {
            n.onComplete();
            if (!IsLive(seq.state))
                return;
        }
    }
}
} // namespace platform
