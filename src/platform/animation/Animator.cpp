/*
 * Plays a controller's state machine and poses the animator's objects with it. Advance is the
 * frame's pass: it prepares and binds a new controller, moves the clocks, tests the transitions
 * and lets Apply sample the clips and write the results. Setters and Play may come before the
 * first pass, as they prepare the controller themselves; what they change shows at the next
 * Advance. Much of the shared state is there to skip work: settled_ remembers a state with no
 * transition due, sampledAt_ the last sampled moment, and watched transforms report outside
 * changes through LocalChanged.
 */
#include "platform/animation/Animator.hpp"

#include "platform/animation/AnimationSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/ui/CanvasGroup.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

namespace platform
{
namespace
{
// Float noise in summed frame times: 15 frames of 0.02 s reach an exit time of 0.3 s.
constexpr float TimeSlack = 1e-5f;

float& At(Vec3& v, int i)
{
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// (-180, 180], so that a crossfade from the rest pose to a key of -10 turns 10 degrees, not 350.
float SignedAngle(float deg)
{
    // fmod leaves a value strictly between -360 and 360, so one correction is enough: 350 becomes
    // -10, and -180 becomes 180.
    deg = std::fmod(deg, 360.0f);
    if (deg > 180.0f)
        deg -= 360.0f;
    else if (deg <= -180.0f)
        deg += 360.0f;
    return deg;
}

// Quat::Euler without the axis normalisation of AngleAxis: the same Z, X, Y order, built from
// three half-angle rotations about unit axes. Rotations are most of an animator's frame.
Quat EulerRotation(Vec3 deg)
{
    const float hx = deg.x * Deg2Rad * 0.5f, hy = deg.y * Deg2Rad * 0.5f, hz = deg.z * Deg2Rad * 0.5f;
    const Quat qx(std::sin(hx), 0, 0, std::cos(hx));
    const Quat qy(0, std::sin(hy), 0, std::cos(hy));
    const Quat qz(0, 0, std::sin(hz), std::cos(hz));
    return qy * qx * qz;
}

// The kinds of binding whose transform tells the animator when others set what they write.
bool Watchable(AnimatedProperty p)
{
    // BlendShape and Alpha are left out because their values sit on other components, where a
    // transform's watch cannot see a change.
    return p == AnimatedProperty::LocalPosition || p == AnimatedProperty::LocalScale ||
           p == AnimatedProperty::LocalEulerAngles || p == AnimatedProperty::Active;
}

float ClipTime(const AnimatorController::Clip* clip, float normalized)
{
    if (!clip || clip->length <= 0)
        return 0;
    // Only the fraction counts in a loop: 2.25 plays at a quarter of the clip, and -0.25 at three
    // quarters.
    if (clip->loop)
        return (normalized - std::floor(normalized)) * clip->length;
    // Past its end a clip that does not loop stays on its last moment, which lets Apply recognise
    // a held pose.
    return Clamp(normalized, 0.0f, 1.0f) * clip->length;
}
} // namespace

bool AnimatorStateInfo::IsName(std::string_view name) const
{
    // An info with both hashes 0 describes no state, so it must not match even a name that happens
    // to hash to 0.
    if (nameHash == 0 && fullPathHash == 0)
        return false;
    const int h = Animator::StringToHash(name);
    return h == nameHash || h == fullPathHash;
}

Animator::~Animator()
{
    // A slot of 0 or more means that the animator is still in the system's roster, which must not
    // keep a destroyed member.
    if (systemSlot_ >= 0)
        GetEngine().Animation().Remove(*this);
    Unwatch();
}

// By the raw pointer: a transform destroyed with this animator may be out of the registry of
// live objects already, but until it has said it is gone it is still there to be unwatched.
void Animator::Unwatch()
{
    for (Target& target : targets_)
        if (target.watched)
        {
            target.transform.RawUnchecked()->UnwatchLocal(*this);
            target.watched = false;
        }
}

void Animator::LocalChanged(uint32_t cookie, bool gone)
{
    // Makes the next Apply walk all targets; without it the short path would skip the marks set
    // below.
    touched_ = true;
    // The cookie is the index given to WatchLocal, the head of the chain of bindings on that
    // transform. With bindings 2, 5 and 7 on one transform, cookie 2 marks all three.
    for (int i = int(cookie); i >= 0; i = targets_[static_cast<size_t>(i)].nextSame)
    {
        Target& target = targets_[static_cast<size_t>(i)];
        target.touched = true;
        // The next pass finds it gone through the registry, as it would any transform.
        if (gone)
            target.watched = false;
    }
}

void Animator::onEnabled()
{
    GetEngine().Animation().Add(*this);
}

void Animator::onDisabled()
{
    GetEngine().Animation().Remove(*this);
}

void Animator::SetController(std::shared_ptr<AnimatorController> c)
{
    controller = std::move(c);
    // Forgetting the prepared controller restarts playback from defaults, even when the same
    // controller is set again. The old targets and their watches stay until Bind replaces them, so
    // a change reported in between still finds its entries.
    prepared_ = nullptr;
    bound_ = false;
}

bool Animator::Prepare()
{
    const AnimatorController* c = controller.get();
    if (!c || !c->Compiled())
        return false;
    if (prepared_ == c)
        return true;
    prepared_ = c;
    bound_ = false;
    const auto& params = c->Parameters();
    values_.resize(params.size());
    // Values set under an earlier controller are dropped here, since the indices belong to the new
    // one's parameter list.
    for (size_t i = 0; i < params.size(); ++i)
        values_[i] = params[i].defaultValue;
    current_ = c->DefaultState();
    time_ = 0;
    next_ = -1;
    nextTime_ = elapsed_ = duration_ = 0;
    // -1 matches no state, so the first pass searches the transitions.
    settled_ = -1;
    return true;
}

int Animator::Slot(int id)
{
    // Prepared before the lookup, so that a value set ahead of the first pass lands on top of the
    // defaults and is not overwritten by them later.
    if (!Prepare())
        return -1;
    const int p = controller->ParameterIndex(id);
    if (p < 0 && !warned_)
    {
        // One warning per animator, and SetController does not clear the flag: later unknown ids
        // are ignored in silence.
        warned_ = true;
        Log::Warning("Animator on \"" + gameObject().Name() + "\": controller \"" + controller->Name() +
                     "\" has no parameter with id " + std::to_string(id) + "; the call is ignored");
    }
    return p;
}

void Animator::SetBool(int id, bool value)
{
    SetFloat(id, value ? 1.0f : 0.0f);
}

void Animator::SetFloat(int id, float value)
{
    if (int p = Slot(id); p >= 0)
    {
        // A changed value clears settled_, which makes the next pass search the transitions again.
        // Setting the same value every frame leaves the search asleep.
        float& slot = values_[static_cast<size_t>(p)];
        // Conditions compare values, so -0 for 0 changes no outcome; it is still stored, as
        // GetFloat answers with what was set.
        if (!(slot == value))
            settled_ = -1;
        slot = value;
    }
}

void Animator::SetTrigger(int id)
{
    // The trigger stays set until a transition that tests it in Trigger mode fires, or until
    // ResetTrigger.
    SetBool(id, true);
}

void Animator::ResetTrigger(int id)
{
    SetBool(id, false);
}

float Animator::GetFloat(int id) const
{
    const AnimatorController* c = controller.get();
    if (!c || !c->Compiled())
        return 0;
    const int p = c->ParameterIndex(id);
    if (p < 0)
        return 0;
    // Being const, this cannot prepare the controller, so until that has happened it answers with
    // the default that Prepare would store. An unknown id gives 0 without a warning.
    return Prepared() ? values_[static_cast<size_t>(p)]
                      : c->Parameters()[static_cast<size_t>(p)].defaultValue;
}

bool Animator::GetBool(int id) const
{
    return GetFloat(id) != 0;
}

bool Animator::HasParameter(int id) const
{
    return controller && controller->Compiled() && controller->ParameterIndex(id) >= 0;
}

AnimatorStateInfo Animator::InfoOf(int state, float time) const
{
    const AnimatorController::State& s = controller->States()[static_cast<size_t>(state)];
    return AnimatorStateInfo{s.nameHash, s.fullPathHash, time, s.length, s.speed, s.loop};
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const
{
    // There is a single layer, number 0; asking for another gives an empty info.
    if (layer != 0 || !controller || !controller->Compiled())
        return {};
    return Prepared() ? InfoOf(current_, time_) : InfoOf(controller->DefaultState(), 0);
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) const
{
    if (layer != 0 || !Prepared() || next_ < 0)
        return {};
    return InfoOf(next_, nextTime_);
}

bool Animator::IsInTransition(int layer) const
{
    return layer == 0 && Prepared() && next_ >= 0;
}

void Animator::Play(std::string_view stateName, float normalizedTime)
{
    // Without this, the first pass would prepare the controller itself and put the default state
    // back over the one chosen here.
    if (!Prepare())
        return;
    const int s = controller->StateIndex(stateName);
    if (s < 0)
    {
        Log::Warning("Animator on \"" + gameObject().Name() + "\": controller \"" + controller->Name() +
                     "\" has no state named \"" + std::string(stateName) + "\"");
        return;
    }
    current_ = s;
    // Counted in lengths of the state, so 0.5 starts halfway. The next Advance adds its own step
    // before the pose is sampled.
    time_ = normalizedTime;
    // Drops a running crossfade. elapsed_ and duration_ may keep old values, as they are read only
    // while next_ is set.
    next_ = -1;
}

void Animator::Bind()
{
    bound_ = true;
    const AnimatorController& c = *controller;
    const auto& bindings = c.Bindings();
    // Must come before targets_ is replaced, because the old targets are the only record of which
    // transforms are being watched.
    Unwatch();
    targets_.assign(bindings.size(), Target{});
    always_.clear();
    unwatched_ = 0;
    touched_ = false;
    turns_.assign(bindings.size(), Turn{});
    others_.assign(bindings.size(), Other{});
    // The rest pose fills channels that a clip has no curve for and is the base of relative
    // curves. It is read from the objects as they stand now, so after SetController it includes
    // whatever the previous controller last wrote.
    rest_.assign(c.Channels().size(), 0.0f);
    sample_.assign(c.Channels().size(), 0.0f);
    // Makes the first Apply sample every channel and mark every binding fresh.
    sampled_ = false;

    // Each path is looked up once, so a missing one warns once however many bindings use it.
    std::vector<Transform*> resolved(c.Paths().size(), nullptr);
    for (size_t i = 0; i < resolved.size(); ++i)
    {
        const std::string& path = c.Paths()[i];
        resolved[i] = path.empty() ? &transform() : transform().Find(path);
        if (!resolved[i])
            Log::Warning("Animator on \"" + gameObject().Name() + "\": controller \"" + c.Name() +
                         "\" animates \"" + path + "\", which is not a descendant; its curves are skipped");
    }

    auto missing = [&](const char* what, const std::string& path)
    {
        Log::Warning("Animator on \"" + gameObject().Name() + "\": controller \"" + c.Name() +
                     "\" animates a " + what + " on \"" + path +
                     "\", which has none; its curves are skipped");
    };
    for (size_t i = 0; i < bindings.size(); ++i)
    {
        const AnimatorController::Binding& b = bindings[i];
        Transform* t = resolved[static_cast<size_t>(b.path)];
        // The target stays in its place without a transform, keeping targets_ parallel to the
        // bindings; writes to it return at once.
        if (!t)
            continue;
        Target& target = targets_[i];
        Turn& turn = turns_[i];
        Other& other = others_[i];
        target.transform = t;
        target.property = b.property;
        std::copy(std::begin(b.channel), std::end(b.channel), std::begin(target.channel));
        const Vec3 euler = t->LocalEulerAngles();
        // Signed angles keep the rest pose close to the keys, as crossfades mix the angles
        // linearly.
        turn.restEuler = Vec3(SignedAngle(euler.x), SignedAngle(euler.y), SignedAngle(euler.z));
        other.blendShape = b.blendShape;
        if (b.property == AnimatedProperty::BlendShape)
        {
            other.mesh = t->gameObject().GetComponent<SkinnedMeshRenderer>();
            if (!other.mesh)
                missing("SkinnedMeshRenderer", c.Paths()[static_cast<size_t>(b.path)]);
        }
        else if (b.property == AnimatedProperty::Alpha)
        {
            other.group = t->gameObject().GetComponent<CanvasGroup>();
            if (!other.group)
                missing("CanvasGroup", c.Paths()[static_cast<size_t>(b.path)]);
        }
        for (int k = 0; k < 3; ++k)
        {
            // A negative channel is an axis without curves. With channels 4, -1 and 5, x and z are
            // sampled and y is not animated.
            const int ch = b.channel[k];
            if (ch < 0)
                continue;
            float rest = 0;
            switch (b.property)
            {
            case AnimatedProperty::LocalPosition:
            {
                Vec3 p = t->LocalPosition();
                rest = At(p, k);
                break;
            }
            case AnimatedProperty::LocalEulerAngles:
                rest = At(turn.restEuler, k);
                break;
            case AnimatedProperty::LocalScale:
            {
                Vec3 s = t->LocalScale();
                rest = At(s, k);
                break;
            }
            case AnimatedProperty::Active:
                rest = t->gameObject().ActiveSelf() ? 1.0f : 0.0f;
                break;
            case AnimatedProperty::BlendShape:
                rest = other.mesh ? other.mesh->GetBlendShapeWeight(b.blendShape) : 0.0f;
                break;
            case AnimatedProperty::Alpha:
                rest = other.group ? other.group->Alpha() : 0.0f;
                break;
            }
            rest_[static_cast<size_t>(ch)] = rest;
        }
    }

    // Each transform is watched by its first binding, for all of its bindings. Two bindings of
    // one property on one transform (two paths naming it) would each undo the other's write,
    // which only reading shows them: they, and a transform another object watches, are read.
    for (size_t i = 0; i < targets_.size(); ++i)
    {
        Target& target = targets_[i];
        Transform* t = target.transform.RawUnchecked();
        if (!t)
            continue;
        if (!Watchable(target.property))
        {
            // These are written on every pass, even when nothing was sampled anew.
            always_.push_back(static_cast<uint32_t>(i));
            continue;
        }
        size_t head = 0;
        // Finds the first watchable binding on this transform. The search needs no bound, since it
        // stops at i itself at the latest.
        while (targets_[head].transform.RawUnchecked() != t || !Watchable(targets_[head].property))
            ++head;
        if (head == i)
        {
            // WatchLocal can refuse; the binding then counts as unwatched and is visited on every
            // pass.
            target.watched = t->WatchLocal(*this, static_cast<uint32_t>(i));
            continue;
        }
        bool clash = false;
        size_t last = head;
        // One walk finds both the end of the chain and an earlier binding of the same property.
        for (int k = int(head); k >= 0; k = targets_[static_cast<size_t>(k)].nextSame)
        {
            clash = clash || targets_[static_cast<size_t>(k)].property == target.property;
            last = static_cast<size_t>(k);
        }
        targets_[last].nextSame = static_cast<int>(i);
        // Say bindings 0, 1 and 2 are position, scale and position on one transform: 0 takes the
        // watch, 1 joins it, and 2 clashes, so the watch is given up and all three are read on
        // each pass. The new binding is linked in first, which is why the loop reaches it too.
        if (clash && targets_[head].watched)
        {
            t->UnwatchLocal(*this);
            for (int k = int(head); k >= 0; k = targets_[static_cast<size_t>(k)].nextSame)
                targets_[static_cast<size_t>(k)].watched = false;
        }
        target.watched = targets_[head].watched;
    }
    // Any count above 0 keeps Apply off its short path, since no one would report changes to these
    // transforms.
    for (const Target& target : targets_)
        if (target.transform.RawUnchecked() && Watchable(target.property) && !target.watched)
            ++unwatched_;
}

bool Animator::Holds(const AnimatorController::Transition& t) const
{
    // A negative exit time means no wait. time_ is not wrapped when a clip loops, so an exit time
    // once passed stays passed: 0.75 holds at 0.8 and still at 1.1.
    if (t.exitTime >= 0 && time_ + TimeSlack < t.exitTime)
        return false;
    const auto& conditions = controller->Conditions();
    for (uint32_t i = 0; i < t.conditionCount; ++i)
    {
        const AnimatorController::Condition& c = conditions[t.firstCondition + i];
        const float v = values_[static_cast<size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode)
        {
        case AnimatorConditionMode::True:
        case AnimatorConditionMode::Trigger:
            ok = v != 0;
            break;
        case AnimatorConditionMode::False:
            ok = v == 0;
            break;
        // Greater and Less are both strict: a value equal to the threshold meets neither.
        case AnimatorConditionMode::Greater:
            ok = v > c.threshold;
            break;
        case AnimatorConditionMode::Less:
            ok = v < c.threshold;
            break;
        }
        if (!ok)
            return false;
    }
    // With no conditions and no exit time, a transition holds at once.
    return true;
}

void Animator::Fire(const AnimatorController::Transition& t)
{
    const auto& conditions = controller->Conditions();
    for (uint32_t i = 0; i < t.conditionCount; ++i)
    {
        const AnimatorController::Condition& c = conditions[t.firstCondition + i];
        // Only the triggers that this transition tests are used up; others stay set for a later
        // one. A parameter tested in True mode is left alone.
        if (c.mode == AnimatorConditionMode::Trigger)
            values_[static_cast<size_t>(c.parameter)] = 0;
    }
    // A cut replaces the state at once. next_ needs no reset, because transitions are searched
    // only while no crossfade runs.
    if (t.duration <= 0)
    {
        current_ = t.to;
        time_ = 0;
        return;
    }
    // current_ keeps playing under the crossfade until Advance puts next_ in its place.
    next_ = t.to;
    nextTime_ = 0;
    elapsed_ = 0;
    duration_ = t.duration;
}

bool Animator::EvaluateTransitions()
{
    const auto& transitions = controller->Transitions();
    // Transitions from any state lie at the front of the list and are tried first, in list order.
    // The first that holds wins and ends the search, so a chain of cuts takes one pass for each.
    for (uint32_t i = 0; i < controller->AnyStateTransitionCount(); ++i)
    {
        const AnimatorController::Transition& t = transitions[i];
        // Otherwise a condition that stays true would restart its own target state again and
        // again.
        if (t.to == current_ && !t.canTransitionToSelf)
            continue;
        if (Holds(t))
        {
            Fire(t);
            return true;
        }
    }
    const AnimatorController::State& s = controller->States()[static_cast<size_t>(current_)];
    for (uint32_t i = 0; i < s.transitionCount; ++i)
    {
        const AnimatorController::Transition& t = transitions[s.firstTransition + i];
        if (Holds(t))
        {
            Fire(t);
            return true;
        }
    }
    // On false, Advance stores the current state in settled_ and skips this search until a
    // parameter or the state changes, except in states marked exitsOnTime.
    return false;
}

void Animator::Advance(float dt)
{
    // Prepared already, most frames: the test without the call.
    if (!Prepared() && !Prepare())
        return;
    if (!bound_)
        Bind();
    const auto& states = controller->States();
    const float step = dt * speed;

    // 1. Time.
    const AnimatorController::State& cur = states[static_cast<size_t>(current_)];
    // time_ counts lengths of the state, not seconds: at speed 1, a step of 0.1 s in a state 2 s
    // long adds 0.05.
    time_ += step * cur.speed / cur.length;
    if (next_ >= 0)
    {
        const AnimatorController::State& nxt = states[static_cast<size_t>(next_)];
        nextTime_ += step * nxt.speed / nxt.length;
        // The crossfade runs in seconds scaled by the animator's speed, not by the speed of either
        // state.
        elapsed_ += step;
        if (elapsed_ + TimeSlack >= duration_)
        {
            current_ = next_;
            // The incoming state carries on from where the crossfade brought it, instead of
            // starting over.
            time_ = nextTime_;
            // Transitions are tested again from this same pass on; a trigger set during the
            // crossfade has waited until now.
            next_ = -1;
        }
    }
    // 2. Transitions. Most frames nothing that they test has changed: a visitor standing in a
    // queue, a mood face hidden.
    if (next_ < 0 && (settled_ != current_ || states[static_cast<size_t>(current_)].exitsOnTime))
        settled_ = EvaluateTransitions() ? -1 : current_;
    // 3. Clips.
    Apply();
}

void Animator::Apply()
{
    const AnimatorController& c = *controller;
    const auto& clips = c.Clips();
    const auto& channels = c.Channels();
    const auto& bindings = c.Bindings();
    const AnimatorController::State& a = c.States()[static_cast<size_t>(current_)];
    const AnimatorController::Clip* clipA = a.clip >= 0 ? &clips[static_cast<size_t>(a.clip)] : nullptr;
    const float timeA = ClipTime(clipA, time_);
    const AnimatorController::Clip* clipB = nullptr;
    float timeB = 0;
    float weight = 0;
    const bool fading = next_ >= 0;
    if (fading)
    {
        const AnimatorController::State& b = c.States()[static_cast<size_t>(next_)];
        clipB = b.clip >= 0 ? &clips[static_cast<size_t>(b.clip)] : nullptr;
        timeB = ClipTime(clipB, nextTime_);
        // 0.1 s into a crossfade of 0.4 s gives the incoming state a weight of 0.25.
        weight = duration_ > 0 ? Clamp01(elapsed_ / duration_) : 1.0f;
    }

    auto value = [this](const AnimatorController::Clip* clip, float time, size_t channel)
    {
        const int curve = clip ? clip->curveOfChannel[channel] : -1;
        if (curve < 0)
            return rest_[channel];
        const AnimatorController::Curve& c = clip->curves[static_cast<size_t>(curve)];
        // A relative curve at 0.5 over a rest value of 2 gives 2.5.
        return c.Sample(time) + (c.relative ? rest_[channel] : 0.0f);
    };
    // A held pose (a clip past its end, a state without one) samples the same values each frame.
    const SampledAt at{current_, fading ? next_ : -1, timeA, timeB, weight};
    // The comparison covers every byte of SampledAt, so a field added to it must not bring in
    // padding.
    const bool held = sampled_ && std::memcmp(&at, &sampledAt_, sizeof at) == 0;
    bool anyFresh = false;
    if (!held)
    {
        for (size_t i = 0; i < channels.size(); ++i)
        {
            float v = value(clipA, timeA, i);
            if (fading)
            {
                const float vb = value(clipB, timeB, i);
                // On and off cannot be mixed: any value but 0 counts as on when written, so even a
                // small weight would switch the object on. The incoming state takes over at weight
                // 0.5.
                if (bindings[static_cast<size_t>(channels[i].binding)].property == AnimatedProperty::Active)
                    v = weight < 0.5f ? v : vb;
                else
                    v += (vb - v) * weight;
            }
            // Compared by bits, as the transform compares what it is given.
            if (!sampled_ || std::memcmp(&v, &sample_[i], sizeof v) != 0)
            {
                sample_[i] = v;
                // Stays set until write clears it, so the new sample is written even if nothing
                // touched the transform.
                targets_[static_cast<size_t>(channels[i].binding)].fresh = true;
                anyFresh = true;
            }
        }
        sampledAt_ = at;
        sampled_ = true;
    }

    auto write = [&](size_t i)
    {
        Target& target = targets_[i];
        // Empty for a path that was not found and for a transform destroyed since Bind.
        Transform* t = target.transform.Get();
        if (!t)
            return;
        // A binding whose values were not sampled anew, on a transform nobody changed since it
        // wrote, would write what is already there: a held pose, an unanimated bone at rest.
        const bool fresh = target.fresh;
        target.fresh = false;
        switch (target.property)
        {
        case AnimatedProperty::LocalPosition:
        case AnimatedProperty::LocalScale:
        {
            if (!fresh && target.seen == t->LocalChanges())
                break;
            const bool position = target.property == AnimatedProperty::LocalPosition;
            // Starting from the present value leaves axes without curves as others have set them.
            const Vec3 before = position ? t->LocalPosition() : t->LocalScale();
            Vec3 v = before;
            for (int k = 0; k < 3; ++k)
                if (target.channel[k] >= 0)
                    At(v, k) = sample_[static_cast<size_t>(target.channel[k])];
            if (!(v == before))
            {
                Transform::HeldLocalWatch held(*t, *this); // its own write
                if (position)
                    t->SetLocalPosition(v);
                else
                    t->SetLocalScale(v);
            }
            // Read after the write, so that the animator's own change is not taken for someone
            // else's on the next pass.
            target.seen = t->LocalChanges();
            break;
        }
        case AnimatedProperty::LocalEulerAngles:
        {
            if (!fresh && target.seen == t->LocalChanges())
                break;
            Turn& turn = turns_[i];
            // Unlike position and scale, axes without curves come from the rest pose and not from
            // the transform, so a turn made by others is overwritten on every axis.
            Vec3 e = turn.restEuler;
            for (int k = 0; k < 3; ++k)
                if (target.channel[k] >= 0)
                    At(e, k) = sample_[static_cast<size_t>(target.channel[k])];
            // The sines and cosines are worked out only for new angles; a rotation disturbed from
            // outside is restored from the stored one.
            if (!turn.turned || std::memcmp(&e, &turn.euler, sizeof e) != 0)
            {
                turn.euler = e;
                turn.rotation = EulerRotation(e);
                turn.turned = true;
            }
            const Quat q = turn.rotation;
            if (!(q == t->LocalRotation()))
            {
                Transform::HeldLocalWatch held(*t, *this); // its own write
                t->SetLocalRotation(q);
            }
            target.seen = t->LocalChanges();
            break;
        }
        case AnimatedProperty::Active:
        {
            const bool on = sample_[static_cast<size_t>(target.channel[0])] != 0;
            GameObject& o = t->gameObject();
            // Not held: the hooks it runs may set this transform too, which the next pass
            // must see; being told of its own switch costs that pass a look at each binding.
            if (o.ActiveSelf() != on)
                o.SetActive(on);
            break;
        }
        // As this runs on every pass, a weight set by another object on the same shape lasts only
        // until the next one.
        case AnimatedProperty::BlendShape:
            if (SkinnedMeshRenderer* m = others_[i].mesh.Get())
                m->SetBlendShapeWeight(others_[i].blendShape,
                                       sample_[static_cast<size_t>(target.channel[0])]);
            break;
        case AnimatedProperty::Alpha:
            if (CanvasGroup* g = others_[i].group.Get())
                g->SetAlpha(sample_[static_cast<size_t>(target.channel[0])]);
            break;
        }
    };

    // Nothing sampled anew and no transform set by others since the last pass: only the
    // bindings written every frame are visited.
    if (!anyFresh && !touched_ && unwatched_ == 0)
    {
        for (uint32_t i : always_)
            write(i);
        return;
    }
    // Cleared before the writes: a hook run by SetActive may move a watched transform, and
    // clearing afterwards would lose that report.
    touched_ = false;
    for (size_t i = 0; i < targets_.size(); ++i)
    {
        Target& target = targets_[i];
        // Unwatched targets, BlendShape and Alpha among them, always go through to write, which
        // decides by itself whether there is anything to do.
        if (target.watched && !target.fresh && !target.touched)
            continue;
        // Also cleared ahead of the write, so that a change made during it is still marked for the
        // next pass.
        target.touched = false;
        write(i);
    }
}
} // namespace platform
