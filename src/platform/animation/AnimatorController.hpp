// An animator controller: the parameters, states, clips and transitions that animators share.
// One file under assets/animators/ is loaded once and shared by every Animator naming it:
//
//   {"type": "AnimatorController",
//    "parameters": [{"name": "isRun", "type": "Bool", "default": false},
//                   {"name": "inflated", "type": "Float", "default": 0},
//                   {"name": "ShowHappy", "type": "Trigger"}],
//    "clips": [{"name": "Run", "loop": true, "curves": [
//        {"path": "Body", "property": "localPosition.y", "keys": [[0, 0], [0.15, 0.05], [0.3, 0]]},
//        {"path": "Body/ArmL", "property": "localEulerAngles", "keys": [[0, 30, 0, 0], [0.3, -30, 0, 0]]},
//        {"path": "", "property": "blendShape[2]", "keys": [[0, 0], [0.3, 100]]}]}],
//    "states": [{"name": "Idle"}, {"name": "Run", "clip": "Run", "speed": 1}],
//    "defaultState": "Idle",
//    "transitions": [
//        {"from": "Idle", "to": "Run", "conditions": [{"parameter": "isRun", "mode": "True"}],
//         "duration": 0.1},
//        {"from": "*", "to": "Idle", "conditions": [{"parameter": "ShowHappy", "mode": "Trigger"}]},
//        {"from": "Run", "to": "Idle", "exitTime": 2.0}]}
//
// Parameters: "Bool" (default false), "Float" (default 0) and "Trigger" (a bool that the
// transition using it resets). Conditions: "True" / "False" on a bool, "Greater" / "Less" than
// `threshold` on a float, "Trigger" on a trigger; a transition fires when all hold.
//
// Curves: `path` names a descendant of the animator's object by names ("Body/ArmL"; "" is the
// object itself); each key is [time, value...] with as many values as the property has:
//   localPosition, localEulerAngles, localScale      3 values (or one with ".x", ".y", ".z")
//   active                                            1 value, nonzero = active, stepped
//   blendShape[i]                                     1 value, weight of a SkinnedMeshRenderer
//   alpha                                             1 value, alpha of a CanvasGroup
// Values between keys are linear (active steps); before the first key and after the last they
// hold. A position or rotation curve with "relative": true gives offsets from the rest pose (the
// value the target had when the animator bound it), so a bob or a swing fits whatever pose the
// object was built in. A clip lasts until its last key; a clip of length 0, or a state without a clip, counts
// as one second long for normalised time.
//
// Transitions: "from" a state or "*" (any state); `exitTime` (normalised time of the source
// state; absent or negative = none) is the earliest the transition may fire; `duration` is the
// crossfade in seconds. A transition needs conditions, an exit time or both. An any-state
// transition does not fire into the state the animator is already in unless
// `canTransitionToSelf`. The default state is `defaultState`, else the first state.
//
// Loading compiles the file into flat tables (Compile); a mistake (an unknown parameter in a
// condition, a transition to a missing state, a key with the wrong number of values, ...) stops
// the load with a message that names the transition, the clip or the curve.
#pragma once

#include "platform/assets/Asset.hpp"
#include "platform/assets/DataValue.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
enum class AnimatorParameterType
{
    Float,
    Bool,
    Trigger,
};

enum class AnimatorConditionMode
{
    True,
    False,
    Greater,
    Less,
    Trigger,
};

// What an animated curve drives on its target.
enum class AnimatedProperty : uint8_t
{
    LocalPosition,
    LocalEulerAngles,
    LocalScale,
    Active,
    BlendShape,
    Alpha,
};

// The records of the file, as written.
struct AnimatorParameterData
{
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    DataValue defaultValue;
};

struct AnimatorConditionData
{
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::True;
    float threshold = 0;
};

struct AnimationCurveData
{
    std::string path;
    std::string property;
    std::vector<std::vector<float>> keys;
    bool relative = false;
};

struct AnimationClipData
{
    std::string name;
    bool loop = false;
    std::vector<AnimationCurveData> curves;
};

struct AnimatorStateData
{
    std::string name;
    std::string clip;
    float speed = 1;
};

struct AnimatorTransitionData
{
    std::string from;
    std::string to;
    std::vector<AnimatorConditionData> conditions;
    float exitTime = -1;
    float duration = 0;
    bool canTransitionToSelf = false;
};

class AnimatorController final : public Asset
{
public:
    std::vector<AnimatorParameterData> parameters;
    std::vector<AnimationClipData> clips;
    std::vector<AnimatorStateData> states;
    std::string defaultState;
    std::vector<AnimatorTransitionData> transitions;

    // Builds the tables below from the fields above: "" or what is wrong. The loader calls it;
    // a controller built in code calls it after filling the fields. Animators holding this
    // controller must be rebound (Animator::SetController) after a second Compile.
    std::string Compile();
    bool Compiled() const { return compiled_; }

    // The compiled tables, shared by every animator of this controller.
    struct Parameter
    {
        std::string name;
        int id = 0; // Animator::StringToHash(name)
        AnimatorParameterType type = AnimatorParameterType::Bool;
        float defaultValue = 0; // bools and triggers as 0 or 1
    };
    struct Condition
    {
        int parameter = 0; // index into Parameters()
        AnimatorConditionMode mode = AnimatorConditionMode::True;
        float threshold = 0;
    };
    struct Transition
    {
        int to = 0;
        uint32_t firstCondition = 0;
        uint32_t conditionCount = 0;
        float exitTime = -1;
        float duration = 0;
        bool canTransitionToSelf = false;
    };
    // One animated property of one target; its 1 to 3 float channels.
    struct Binding
    {
        int path = 0; // index into Paths()
        AnimatedProperty property = AnimatedProperty::LocalPosition;
        int blendShape = 0;
        int channel[3] = {-1, -1, -1}; // per component; -1 where no clip animates it
    };
    struct Channel
    {
        int binding = 0;
        int component = 0;
    };
    struct Curve
    {
        std::vector<float> times;
        std::vector<float> values;
        bool stepped = false;
        bool relative = false; // values are offsets from the rest pose
        float Sample(float time) const;
    };
    struct Clip
    {
        std::string name;
        float length = 0;
        bool loop = false;
        std::vector<Curve> curves;
        std::vector<int> curveOfChannel; // per channel of the controller; -1 = not animated here
    };
    struct State
    {
        std::string name;
        int nameHash = 0;
        int fullPathHash = 0; // "Base Layer.<name>"
        int clip = -1;
        float speed = 1;
        float length = 1; // seconds, for normalised time
        bool loop = false;
        uint32_t firstTransition = 0;
        uint32_t transitionCount = 0;
        // Some transition that can leave this state (its own or an any-state one) has an exit
        // time: whether one fires then depends on the time, not on the parameters alone.
        bool exitsOnTime = false;
    };

    const std::vector<Parameter>& Parameters() const { return params_; }
    // Index of the parameter with this id, or -1.
    int ParameterIndex(int id) const;
    const std::vector<State>& States() const { return states_; }
    // Index of the state with this name, or -1.
    int StateIndex(std::string_view name) const;
    int DefaultState() const { return defaultState_; }
    const std::vector<Clip>& Clips() const { return clips_; }
    const std::vector<std::string>& Paths() const { return paths_; }
    const std::vector<Binding>& Bindings() const { return bindings_; }
    const std::vector<Channel>& Channels() const { return channels_; }
    const std::vector<Condition>& Conditions() const { return conditions_; }
    // Any-state transitions first (AnyStateTransitionCount of them), then each state's, in file
    // order; a state's are at [firstTransition, firstTransition + transitionCount).
    const std::vector<Transition>& Transitions() const { return transitions_; }
    uint32_t AnyStateTransitionCount() const { return anyCount_; }

private:
    std::string CompileParameters();
    std::string CompileClips();
    std::string CompileStates();
    std::string CompileTransitions();
    // The channel of component `component` of the property, made on first use.
    int ChannelOf(int path, AnimatedProperty property, int blendShape, int component);

    bool compiled_ = false;
    std::vector<Parameter> params_;
    std::vector<State> states_;
    std::vector<Clip> clips_;
    std::vector<std::string> paths_;
    std::vector<Binding> bindings_;
    std::vector<Channel> channels_;
    std::vector<Condition> conditions_;
    std::vector<Transition> transitions_;
    uint32_t anyCount_ = 0;
    int defaultState_ = 0;
};
} // namespace platform
