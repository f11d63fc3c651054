/*
 * Gives the registry the names, fields and checks by which animator controllers and Animator
 * components are described in data. Enums come first, then the records, then the controller asset
 * made of those records, and last the component that plays it. Several limits set here back up
 * what Animator's playback expects of its numbers.
 */
#include "platform/animation/Animation.hpp"
#include "platform/assets/Registry.hpp"

namespace platform
{
void RegisterAnimationTypes(Registry& registry)
{
    registry.AddEnum<AnimatorParameterType>("AnimatorParameterType",
                                            {{"Float", AnimatorParameterType::Float},
                                             {"Bool", AnimatorParameterType::Bool},
                                             {"Trigger", AnimatorParameterType::Trigger}});
    registry.AddEnum<AnimatorConditionMode>("AnimatorConditionMode",
                                            {{"True", AnimatorConditionMode::True},
                                             {"False", AnimatorConditionMode::False},
                                             {"Greater", AnimatorConditionMode::Greater},
                                             {"Less", AnimatorConditionMode::Less},
                                             {"Trigger", AnimatorConditionMode::Trigger}});
    // The default is a plain number for all three types: Animator keeps every parameter as a
    // float, and a bool or trigger is on when it is not 0.
    registry.AddRecord<AnimatorParameterData>("AnimatorParameter")
        .Field("name", &AnimatorParameterData::name)
        .Required()
        .NonEmpty()
        .Field("type", &AnimatorParameterData::type)
        .Required()
        .Field("default", &AnimatorParameterData::defaultValue);
    // The threshold is optional because only Greater and Less compare against it.
    registry.AddRecord<AnimatorConditionData>("AnimatorCondition")
        .Field("parameter", &AnimatorConditionData::parameter)
        .Required()
        .NonEmpty()
        .Field("mode", &AnimatorConditionData::mode)
        .Required()
        .Field("threshold", &AnimatorConditionData::threshold);
    // An empty path stands for the animator's own transform. A relative curve is added to the rest
    // value instead of replacing it.
    registry.AddRecord<AnimationCurveData>("AnimationCurve")
        .Field("path", &AnimationCurveData::path)
        .Field("property", &AnimationCurveData::property)
        .Required()
        .NonEmpty()
        .Field("keys", &AnimationCurveData::keys)
        .Required()
        .NonEmpty()
        .Field("relative", &AnimationCurveData::relative);
    registry.AddRecord<AnimationClipData>("AnimationClip")
        .Field("name", &AnimationClipData::name)
        .Required()
        .NonEmpty()
        .Field("loop", &AnimationClipData::loop)
        .Field("curves", &AnimationClipData::curves);
    // A state without a clip is allowed and shows the rest pose. The minimum on speed keeps its
    // time from running backwards.
    registry.AddRecord<AnimatorStateData>("AnimatorState")
        .Field("name", &AnimatorStateData::name)
        .Required()
        .NonEmpty()
        .Field("clip", &AnimatorStateData::clip)
        .Field("speed", &AnimatorStateData::speed)
        .Min(0);
    // A duration of 0 is a cut, a positive one a crossfade. exitTime has no minimum, since
    // Animator reads a negative one as no wait.
    registry.AddRecord<AnimatorTransitionData>("AnimatorTransition")
        .Field("from", &AnimatorTransitionData::from)
        .Required()
        .NonEmpty()
        .Field("to", &AnimatorTransitionData::to)
        .Required()
        .NonEmpty()
        .Field("conditions", &AnimatorTransitionData::conditions)
        .Field("exitTime", &AnimatorTransitionData::exitTime)
        .Field("duration", &AnimatorTransitionData::duration)
        .Min(0)
        .Field("canTransitionToSelf", &AnimatorTransitionData::canTransitionToSelf);
    // Compile's result is handed back to the registry. Animator will not play a controller that is
    // not compiled.
    registry.AddAsset<AnimatorController>("AnimatorController")
        .Field("parameters", &AnimatorController::parameters)
        .Field("clips", &AnimatorController::clips)
        .Field("states", &AnimatorController::states)
        .Required()
        .NonEmpty()
        .Field("defaultState", &AnimatorController::defaultState)
        .Field("transitions", &AnimatorController::transitions)
        .Loaded([](AnimatorController& c) { return c.Compile(); });
    registry.AddComponent<Animator>("Animator")
        .Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Min(0)
        .Field("unscaledTime", &Animator::unscaledTime);
}
} // namespace platform
