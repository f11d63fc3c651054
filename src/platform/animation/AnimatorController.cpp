/*
 * Turns a controller's authored parameters, clips, states and transitions into flat tables linked
 * by index, so that playing needs no name lookups. Compile runs four passes in a fixed order,
 * since states look up clips and transitions look up states and parameters built before them. Each
 * pass returns an empty string, or a message for the first problem it meets, which ends the
 * compile. All clips share one numbering of animated values, the channels, and each clip maps a
 * channel to its own curve or to -1. Curve::Sample then gives a curve's value at a time.
 */
#include "platform/animation/AnimatorController.hpp"

#include "platform/animation/Animator.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform
{
namespace
{
std::string Quoted(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + 2);
    out.append(1, '"').append(s).append(1, '"');
    return out;
}

const char* TypeLabel(AnimatorParameterType t)
{
    // Without a default label, compilers that check enum switches can warn when a type is added;
    // the return below serves values outside the enum.
    switch (t)
    {
    case AnimatorParameterType::Float:
        return "a Float";
    case AnimatorParameterType::Bool:
        return "a Bool";
    case AnimatorParameterType::Trigger:
        return "a Trigger";
    }
    return "?";
}

// "localPosition.y" gives the property, the one component it names (or -1 for all three) and,
// for "blendShape[i]", the index.
struct ParsedProperty
{
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    int component = -1;
    int blendShape = 0;
    int dimension = 1;
};

// On false, `out` may already be partly written ("localScale.w" sets the property before it
// fails), so it is to be read only after true.
bool ParseProperty(std::string_view text, ParsedProperty& out)
{
    static constexpr std::pair<std::string_view, AnimatedProperty> vectors[] = {
        {"localPosition", AnimatedProperty::LocalPosition},
        {"localEulerAngles", AnimatedProperty::LocalEulerAngles},
        {"localScale", AnimatedProperty::LocalScale},
    };
    for (const auto& [name, property] : vectors)
    {
        // None of the three names begins another, so once a prefix matches, the text is decided
        // here and a bad suffix fails without trying the rest.
        if (!text.starts_with(name))
            continue;
        std::string_view rest = text.substr(name.size());
        out.property = property;
        if (rest.empty())
        {
            out.component = -1;
            out.dimension = 3;
            return true;
        }
        // The letters x, y and z are consecutive, so the range test admits just these three and
        // the subtraction gives 0, 1 or 2.
        if (rest.size() == 2 && rest[0] == '.' && rest[1] >= 'x' && rest[1] <= 'z')
        {
            out.component = rest[1] - 'x';
            out.dimension = 1;
            return true;
        }
        return false;
    }
    // What remains are single values; they use component 0, the first of their binding's three
    // channel places.
    out.dimension = 1;
    out.component = 0;
    if (text == "active")
    {
        out.property = AnimatedProperty::Active;
        return true;
    }
    if (text == "alpha")
    {
        out.property = AnimatedProperty::Alpha;
        return true;
    }
    constexpr std::string_view blend = "blendShape[";
    // The size test demands at least one character between the brackets: the prefix has 11, so
    // "blendShape[]" with 12 fails, while "blendShape[12]" with 14 leaves the two digits "12".
    if (text.starts_with(blend) && text.ends_with("]") && text.size() > blend.size() + 1)
    {
        std::string_view digits = text.substr(blend.size(), text.size() - blend.size() - 1);
        int index = -1;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // Refuses text that is no number or overflows an int, trailing characters as in "3a", and
        // a negative index, which from_chars itself would accept.
        if (ec != std::errc() || end != digits.data() + digits.size() || index < 0)
            return false;
        out.property = AnimatedProperty::BlendShape;
        out.blendShape = index;
        return true;
    }
    return false;
}
} // namespace

// Needs times in ascending order, as CompileClips ensures. Outside the keys the first or last
// value holds; an empty curve gives 0.
float AnimatorController::Curve::Sample(float time) const
{
    const size_t n = times.size();
    if (n == 0)
        return 0;
    // Also a NaN time: the search below would find no key before it.
    if (!(time > times.front()))
        return values.front();
    if (time >= times.back())
        return values.back();
    // The tests above leave a time after the first key and before the last, so b lies in 1..n-1
    // and both keys exist. Of keys with equal times inside the curve, a is the last: with times 0,
    // 1, 1, 2, time 1 gives b = 3 and a = 2, so the value jumps there.
    const size_t b = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    const size_t a = b - 1;
    // A stepped curve holds a key's value until the next: with 1 at time 0 and 0 at time 2, time
    // 1.9 still gives 1.
    if (stepped)
        return values[a];
    const float span = times[b] - times[a];
    // With 10 at time 1 and 20 at time 3, time 1.5 is a quarter of the way and gives 12.5.
    return span > 0 ? values[a] + (values[b] - values[a]) * ((time - times[a]) / span) : values[b];
}

// An id matches at most one parameter, because CompileParameters refuses two names with the same
// hash.
int AnimatorController::ParameterIndex(int id) const
{
    for (size_t i = 0; i < params_.size(); ++i)
        if (params_[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Compares the bare name, not the "Base Layer." path. While CompileStates runs it sees the states
// added so far, which is how a duplicate is found.
int AnimatorController::StateIndex(std::string_view name) const
{
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Starts from empty tables, so it can run again after the data has changed. After an error the
// tables keep what was built up to that point, and compiled_ stays false to tell users not to read
// them.
std::string AnimatorController::Compile()
{
    compiled_ = false;
    params_.clear();
    states_.clear();
    clips_.clear();
    paths_.clear();
    bindings_.clear();
    channels_.clear();
    conditions_.clear();
    transitions_.clear();
    anyCount_ = 0;
    // Index 0 stands when no default state is named: the first state in the data is then the
    // start.
    defaultState_ = 0;

    std::string error = CompileParameters();
    if (error.empty())
        error = CompileClips();
    if (error.empty())
        error = CompileStates();
    if (error.empty())
        error = CompileTransitions();
    compiled_ = error.empty();
    return error;
}

std::string AnimatorController::CompileParameters()
{
    for (const AnimatorParameterData& p : parameters)
    {
        const std::string where = "parameter " + Quoted(p.name);
        if (p.name.empty())
            return "a parameter needs a name";
        Parameter compiled{p.name, Animator::StringToHash(p.name), p.type, 0.0f};
        for (const Parameter& other : params_)
        {
            // Tested before the ids, since equal names also hash alike and would otherwise be
            // reported as a collision.
            if (other.name == p.name)
                return where + " is declared twice";
            if (other.id == compiled.id)
                return where + " and parameter " + Quoted(other.name) +
                       " hash to the same id; rename one of them";
        }
        const DataValue& d = p.defaultValue;
        if (!d.IsNull())
        {
            if (p.type == AnimatorParameterType::Float)
            {
                // The range is checked before the cast because converting a double beyond float's
                // range is undefined behaviour.
                if (!d.IsNumber() || !FitsFloat(d.AsNumber()))
                    return where + ": default must be a number a float holds, got " + d.Describe();
                compiled.defaultValue = static_cast<float>(d.AsNumber());
            }
            else
            {
                if (!d.IsBool())
                    return where + ": default must be true or false, got " + d.Describe();
                // Bools and triggers share the float storage as 1 or 0; a parameter with a null
                // default keeps 0.
                compiled.defaultValue = d.AsBool() ? 1.0f : 0.0f;
            }
        }
        params_.push_back(std::move(compiled));
    }
    return {};
}

// Finds or creates the binding (path, property and, for blend shapes, index), then the channel of
// one component in it. Entries are only appended, so numbers given out earlier stay valid for the
// rest of the compile. If the first clip animates localPosition.y and the next the whole
// localPosition of the same path, y is channel 0 and the second clip gets 1, 0 and 2 for x, y and
// z.
int AnimatorController::ChannelOf(int path, AnimatedProperty property, int blendShape, int component)
{
    int binding = -1;
    for (size_t i = 0; i < bindings_.size(); ++i)
    {
        const Binding& b = bindings_[i];
        if (b.path == path && b.property == property &&
            (property != AnimatedProperty::BlendShape || b.blendShape == blendShape))
        {
            binding = static_cast<int>(i);
            break;
        }
    }
    if (binding < 0)
    {
        Binding b;
        b.path = path;
        b.property = property;
        b.blendShape = blendShape;
        bindings_.push_back(b);
        binding = static_cast<int>(bindings_.size() - 1);
    }
    // The reference stays valid through the push below, which grows channels_ and not bindings_.
    // The component must be 0, 1 or 2.
    int& channel = bindings_[static_cast<size_t>(binding)].channel[component];
    if (channel < 0)
    {
        channels_.push_back(Channel{binding, component});
        channel = static_cast<int>(channels_.size() - 1);
    }
    return channel;
}

// Checks each curve and splits it into one scalar curve per component, so that sampling and
// blending deal in single floats.
std::string AnimatorController::CompileClips()
{
    for (size_t ci = 0; ci < clips.size(); ++ci)
    {
        const AnimationClipData& data = clips[ci];
        const std::string where = "clip " + Quoted(data.name);
        if (data.name.empty())
            return "clips[" + std::to_string(ci) + "] needs a name";
        for (const Clip& other : clips_)
            if (other.name == data.name)
                return where + " is declared twice";
        Clip clip;
        clip.name = data.name;
        clip.loop = data.loop;
        std::vector<int> channelsHere; // the channel of each curve made so far, for doubles
        for (size_t k = 0; k < data.curves.size(); ++k)
        {
            const AnimationCurveData& c = data.curves[k];
            const std::string curveWhere =
                where + ", curves[" + std::to_string(k) + "] (" + Quoted(c.path) + " " + c.property + ")";
            ParsedProperty parsed;
            if (!ParseProperty(c.property, parsed))
                return curveWhere +
                       ": unknown property; expected localPosition, localEulerAngles or "
                       "localScale (optionally .x, .y or .z), active, blendShape[index] or alpha";
            if (c.keys.empty())
                return curveWhere + ": needs at least one key";
            if (c.relative && parsed.property != AnimatedProperty::LocalPosition &&
                parsed.property != AnimatedProperty::LocalEulerAngles)
                return curveWhere + ": only localPosition and localEulerAngles curves can be relative";
            for (size_t i = 0; i < c.keys.size(); ++i)
            {
                const std::vector<float>& key = c.keys[i];
                const std::string keyWhere = curveWhere + ", keys[" + std::to_string(i) + "]";
                // A whole localPosition needs 4 numbers per key, localPosition.y needs 2. This
                // also turns away an empty key before key[0] is read.
                if (key.size() != static_cast<size_t>(parsed.dimension) + 1)
                    return keyWhere + ": expected [time, " +
                           (parsed.dimension == 1 ? std::string("value") : std::string("x, y, z")) +
                           "], got " + std::to_string(key.size()) + " numbers";
                // A file's numbers are checked as they load; a controller built in code is not.
                for (float x : key)
                    if (!std::isfinite(x))
                        return keyWhere + ": expected finite numbers, got " + FormatNumber(double(x));
                // The finite test has to come first: a NaN time would pass both this comparison
                // and the order test below.
                if (key[0] < 0)
                    return keyWhere + ": time must not be negative";
                // Equal times are allowed; two keys at one time make the value jump.
                if (i > 0 && key[0] < c.keys[i - 1][0])
                    return keyWhere + ": keys must be in time order";
            }
            auto found = std::find(paths_.begin(), paths_.end(), c.path);
            // Taken before the push, which may invalidate the iterator. For a new path it equals
            // the old size, the very index the push fills.
            const int path = static_cast<int>(found - paths_.begin());
            if (found == paths_.end())
                paths_.push_back(c.path);
            for (int d = 0; d < parsed.dimension; ++d)
            {
                const int component = parsed.component >= 0 ? parsed.component : d;
                const int channel = ChannelOf(path, parsed.property, parsed.blendShape, component);
                // Comparing channels finds overlaps that the property texts hide: localPosition
                // and localPosition.x clash on x, while localPosition.x and localPosition.y do
                // not.
                if (std::find(channelsHere.begin(), channelsHere.end(), channel) != channelsHere.end())
                    return curveWhere + ": animates a value that another curve of the clip animates";
                channelsHere.push_back(channel);
                Curve curve;
                curve.stepped = parsed.property == AnimatedProperty::Active;
                curve.relative = c.relative;
                for (const std::vector<float>& key : c.keys)
                {
                    curve.times.push_back(key[0]);
                    // The value's place follows d, not the component: a localPosition.y key is
                    // [time, value], so its value is at 1 although y is component 1.
                    curve.values.push_back(key[static_cast<size_t>(d) + 1]);
                }
                // The clip lasts as long as its longest curve; shorter ones hold their last value
                // until then.
                clip.length = std::max(clip.length, curve.times.back());
                // Channels made by earlier clips may lie below this one. A clip whose first curve
                // has channel 5 gets six entries, the first five -1 for "not animated here".
                if (clip.curveOfChannel.size() <= static_cast<size_t>(channel))
                    clip.curveOfChannel.resize(static_cast<size_t>(channel) + 1, -1);
                // The size before the push is the index the curve is about to get.
                clip.curveOfChannel[static_cast<size_t>(channel)] = static_cast<int>(clip.curves.size());
                clip.curves.push_back(std::move(curve));
            }
        }
        clips_.push_back(std::move(clip));
    }
    // Every clip answers for every channel, so sampling needs no bounds test.
    for (Clip& clip : clips_)
        clip.curveOfChannel.resize(channels_.size(), -1);
    return {};
}

std::string AnimatorController::CompileStates()
{
    if (states.empty())
        return "a controller needs at least one state";
    for (size_t i = 0; i < states.size(); ++i)
    {
        const AnimatorStateData& data = states[i];
        const std::string where = "state " + Quoted(data.name);
        if (data.name.empty())
            return "states[" + std::to_string(i) + "] needs a name";
        if (data.name == "*")
            return "\"*\" stands for any state in transitions; it cannot name a state";
        if (StateIndex(data.name) >= 0)
            return where + " is declared twice";
        State state;
        state.name = data.name;
        state.nameHash = Animator::StringToHash(data.name);
        state.fullPathHash = Animator::StringToHash("Base Layer." + data.name);
        // Zero and negative speeds pass; an infinity or NaN would spread into the normalised time,
        // which the speed multiplies.
        if (!std::isfinite(data.speed))
            return where + ": expected a finite speed, got " + FormatNumber(double(data.speed));
        state.speed = data.speed;
        // A clip is optional: a state without one keeps the defaults of State for clip, loop and
        // length.
        if (!data.clip.empty())
        {
            auto it = std::find_if(clips_.begin(), clips_.end(),
                                   [&](const Clip& c) { return c.name == data.clip; });
            if (it == clips_.end())
                return where + ": no clip named " + Quoted(data.clip);
            state.clip = static_cast<int>(it - clips_.begin());
            state.loop = it->loop;
            // A clip with all its keys at time 0 has no length. The state then keeps its default,
            // because normalised time advances by a division by the length.
            if (it->length > 0)
                state.length = it->length;
        }
        states_.push_back(std::move(state));
    }
    if (!defaultState.empty())
    {
        // A missing name leaves -1 here, but the error returned below keeps the controller from
        // counting as compiled.
        defaultState_ = StateIndex(defaultState);
        if (defaultState_ < 0)
            return "defaultState: no state named " + Quoted(defaultState);
    }
    return {};
}

// Works in two rounds: the first checks every transition, the second lays them out and can
// therefore look names up without testing for failure.
std::string AnimatorController::CompileTransitions()
{
    std::vector<int> fromOf(transitions.size());
    for (size_t i = 0; i < transitions.size(); ++i)
    {
        const AnimatorTransitionData& t = transitions[i];
        const std::string where = "transitions[" + std::to_string(i) + "] (" + t.from + " -> " + t.to + ")";
        // -1 means any state, but an unknown name gives -1 too, so the next test looks at the text
        // again. No state can be called "*", as CompileStates refuses it.
        fromOf[i] = t.from == "*" ? -1 : StateIndex(t.from);
        if (t.from != "*" && fromOf[i] < 0)
            return where + ": no state named " + Quoted(t.from) + " to start from";
        if (StateIndex(t.to) < 0)
            return where + ": no state named " + Quoted(t.to);
        // A negative exit time means there is none. A NaN is not below 0 and gets past this test,
        // to be caught by the next.
        if (t.conditions.empty() && t.exitTime < 0)
            return where + ": needs conditions, an exit time or both";
        if (!std::isfinite(t.exitTime) || !std::isfinite(t.duration))
            return where + ": expected a finite exit time and duration";
        if (t.duration < 0)
            return where + ": duration must not be negative";
        for (size_t k = 0; k < t.conditions.size(); ++k)
        {
            const AnimatorConditionData& c = t.conditions[k];
            const std::string condWhere = where + ", conditions[" + std::to_string(k) + "]";
            if (!std::isfinite(c.threshold))
                return condWhere + ": expected a finite threshold, got " + FormatNumber(double(c.threshold));
            auto it = std::find_if(params_.begin(), params_.end(),
                                   [&](const Parameter& p) { return p.name == c.parameter; });
            if (it == params_.end())
                return condWhere + ": no parameter named " + Quoted(c.parameter);
            // Modes other than Greater, Less and Trigger test a Bool.
            AnimatorParameterType needed = AnimatorParameterType::Bool;
            if (c.mode == AnimatorConditionMode::Greater || c.mode == AnimatorConditionMode::Less)
                needed = AnimatorParameterType::Float;
            else if (c.mode == AnimatorConditionMode::Trigger)
                needed = AnimatorParameterType::Trigger;
            if (it->type != needed)
                return condWhere + ": parameter " + Quoted(c.parameter) + " is " + TypeLabel(it->type) +
                       "; this mode needs " + TypeLabel(needed);
        }
    }

    // Any-state transitions first, then each state's, each group in file order.
    auto append = [&](size_t i)
    {
        const AnimatorTransitionData& t = transitions[i];
        Transition out;
        out.to = StateIndex(t.to);
        // Conditions of all transitions lie in one array, each transition holding a start and a
        // count: two transitions with 2 and 1 conditions get (0, 2) and (2, 1).
        out.firstCondition = static_cast<uint32_t>(conditions_.size());
        out.conditionCount = static_cast<uint32_t>(t.conditions.size());
        out.exitTime = t.exitTime;
        out.duration = t.duration;
        out.canTransitionToSelf = t.canTransitionToSelf;
        for (const AnimatorConditionData& c : t.conditions)
        {
            int p = 0;
            // Needs no bound, since the first round found a parameter of this name.
            while (params_[static_cast<size_t>(p)].name != c.parameter)
                ++p;
            conditions_.push_back(Condition{p, c.mode, c.threshold});
        }
        transitions_.push_back(out);
    };
    for (size_t i = 0; i < transitions.size(); ++i)
        if (fromOf[i] < 0)
            append(i);
    // Transitions before this index are the any-state ones; the states' groups follow.
    anyCount_ = static_cast<uint32_t>(transitions_.size());
    // With states Idle, Run, Hit and the file order Run -> Idle, * -> Hit, Idle -> Run, the result
    // is * -> Hit, Idle -> Run, Run -> Idle. anyCount_ is 1, and first and count are (1, 1) for
    // Idle, (2, 1) for Run and (3, 0) for Hit.
    for (size_t s = 0; s < states_.size(); ++s)
    {
        states_[s].firstTransition = static_cast<uint32_t>(transitions_.size());
        for (size_t i = 0; i < transitions.size(); ++i)
            if (fromOf[i] == static_cast<int>(s))
                append(i);
        states_[s].transitionCount = static_cast<uint32_t>(transitions_.size()) - states_[s].firstTransition;
    }
    auto timed = [this](uint32_t first, uint32_t count)
    {
        for (uint32_t i = first; i < first + count; ++i)
            if (transitions_[i].exitTime >= 0)
                return true;
        return false;
    };
    // Any-state transitions are tested from every state, so a single one with an exit time marks
    // all states. Where the mark is false, the outcome of the tests depends on parameters alone
    // and cannot change merely because time passes.
    const bool anyTimed = timed(0, anyCount_);
    for (State& s : states_)
        s.exitsOnTime = anyTimed || timed(s.firstTransition, s.transitionCount);
    return {};
}
} // namespace platform
