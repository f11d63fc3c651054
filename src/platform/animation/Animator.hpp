// Plays an animator controller on its object: holds the parameter values, runs the layer-0 state
// machine and writes the clips' values into the object and its descendants.
//
//     const int HashRun = Animator::StringToHash("isRun");        // once, in a field
//     animator->SetBool(HashRun, true);
//     if (animator->GetCurrentStateInfo(0).IsName("Inflating")) ...
//
// Parameters are addressed by id; an id the controller does not declare is ignored (its reads
// give false or 0) and logged once per animator. A trigger stays set until a transition that
// tests it fires, which resets it; ResetTrigger clears it by hand.
//
// Each frame, at step 7 (AnimationSystem), while the animator is enabled and its object active:
//   1. Time: the current state's normalised time grows by dt × speed × state speed / length (and
//      the next state's, in a transition); a transition whose crossfade has run `duration`
//      seconds completes and the next state becomes current.
//   2. Transitions, unless one is under way: the any-state transitions, then the current state's,
//      in file order; the first whose exit time has come and whose conditions hold fires. One
//      with no duration switches states at once; the new state begins at normalised time 0.
//   3. Clips: every value any clip of the controller animates is written: the current state's
//      value or, where its clip does not animate it, the value the target had when the animator
//      bound it (the rest pose). During a transition the two states' values are crossfaded
//      linearly over the duration (active flags switch half-way).
//
// The current state during a transition is the source state: GetCurrentStateInfo answers with it
// until the crossfade completes, and GetNextStateInfo with the destination. A transition in
// progress is not interrupted; triggers set meanwhile wait for it to end.
//
// Paths are resolved once, at the first advance after the controller is set (or after Rebind);
// a path that names no descendant, or a target without the SkinnedMeshRenderer or CanvasGroup a
// curve needs, is logged once and skipped. Position and scale curves that animate one component
// leave the others as they are; a rotation is written whole, its unanimated angles taken from the
// rest pose. The state and the parameters are kept while the animator is disabled.
//
// With unscaledTime set the animator runs on the frame's length before the engine's time scale:
// a panel shown while the game stands still (a pause) still plays its show animation.
#pragma once

#include "common/Math.hpp"
#include "platform/animation/AnimatorController.hpp"
#include "platform/scene/Component.hpp"
#include "platform/scene/Transform.hpp"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace platform
{
class AnimationSystem;
class CanvasGroup;
class SkinnedMeshRenderer;

struct AnimatorStateInfo
{
    int nameHash = 0;
    int fullPathHash = 0;
    // Whole loops done before the decimal point; a clip that does not loop holds its last pose
    // from 1 on.
    float normalizedTime = 0;
    float length = 0; // seconds
    float speed = 1;
    bool loop = false;

    // The state's name, or its full path "Base Layer.<name>".
    bool IsName(std::string_view name) const;
};

class alignas(64) Animator final : public Component, private Transform::LocalWatcher
{
public:
    std::shared_ptr<AnimatorController> controller;
    float speed = 1;
    bool unscaledTime = false;

    // 32-bit FNV-1a of the name: the same id in every run and on every platform.
    static constexpr int StringToHash(std::string_view name)
    {
        uint32_t h = 2166136261u;
        for (char c : name)
        {
            h ^= static_cast<uint8_t>(c);
            h *= 16777619u;
        }
        return static_cast<int>(h);
    }

    Animator() = default;
    ~Animator() override;

    const std::shared_ptr<AnimatorController>& Controller() const { return controller; }
    // Starts over with the new controller: its default state, its parameter defaults, a fresh
    // binding at the next advance.
    void SetController(std::shared_ptr<AnimatorController> c);
    float Speed() const { return speed; }
    void SetSpeed(float s) { speed = s; }

    void SetBool(int id, bool value);
    bool GetBool(int id) const;
    void SetFloat(int id, float value);
    float GetFloat(int id) const;
    void SetTrigger(int id);
    void ResetTrigger(int id);
    bool HasParameter(int id) const;

    // Layer 0 is the only layer; any other gives an empty info (nameHash 0).
    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    // The destination of the transition under way; empty when there is none.
    AnimatorStateInfo GetNextStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // Jumps to a state at once, ending any transition. An unknown name is logged and ignored.
    void Play(std::string_view stateName, float normalizedTime = 0);
    // Resolves the paths again at the next advance (after the hierarchy changed).
    void Rebind() { bound_ = false; }

    // One frame of the state machine and the clips (the animation system calls it).
    void Advance(float dt);

    void onEnabled() override;
    void onDisabled() override;

private:
    friend class AnimationSystem;

    // What the frame's pass reads for every binding, kept small so that a thousand animated
    // characters' bindings take few cache lines; what only some kinds of binding read is apart.
    struct Target
    {
        Ref<Transform> transform; // null: the binding's path was not found
        // The transform's LocalChanges() once this binding last wrote or checked it: while its
        // sampled values hold and the count has not moved, the transform holds what was written.
        uint32_t seen = 0;
        int channel[3] = {-1, -1, -1}; // the controller's binding's
        // The next binding on the same transform, or -1: the first one watches it for all.
        int nextSame = -1;
        AnimatedProperty property = AnimatedProperty::LocalPosition;
        bool fresh = true; // a value of this binding was sampled anew since it last wrote
        // The transform tells this animator when others set it (`touched`) and when it goes,
        // so that a binding neither fresh nor touched is passed by without reading it.
        bool watched = false;
        bool touched = false;
    };
    // Of a binding of LocalEulerAngles: the last angles turned into a rotation, and that
    // rotation (a pose held for many frames is turned once).
    struct Turn
    {
        Vec3 restEuler;
        Vec3 euler;
        Quat rotation;
        bool turned = false; // `rotation` is that of `euler`
    };
    // Of a binding of a blend shape or a group's alpha.
    struct Other
    {
        Ref<SkinnedMeshRenderer> mesh;
        Ref<CanvasGroup> group;
        int blendShape = 0;
    };
    // What the channels' values were last sampled from; the same again samples the same values.
    struct SampledAt
    {
        int current = -1, next = -1;
        float timeA = 0, timeB = 0, weight = 0;
    };

    // Parameters and state for the controller now held: false without a compiled controller.
    // Readers do not prepare; before the first write or advance they answer with the defaults.
    bool Prepare();
    bool Prepared() const
    {
        const AnimatorController* c = controller.get();
        return c && c == prepared_ && c->Compiled();
    }
    // Index of the parameter, or -1 (logged once per animator).
    int Slot(int id);
    void Bind();
    void Unwatch();
    void LocalChanged(uint32_t cookie, bool gone) override;
    bool Holds(const AnimatorController::Transition& t) const;
    void Fire(const AnimatorController::Transition& t);
    // Whether a transition fired.
    bool EvaluateTransitions();
    void Apply();
    AnimatorStateInfo InfoOf(int state, float time) const;

    // What each frame's pass reads of an animator whose pose holds sits, with the public fields
    // above, in the object's second and third lines (it is aligned to them): a park holds
    // thousands of animators, most of them standing still.
    const AnimatorController* prepared_ = nullptr;
    int current_ = 0;
    float time_ = 0; // normalised
    int next_ = -1;
    // The state whose transitions were last tested with none firing, the parameters unchanged
    // since; -1 when there is none. Without exit times, testing again would fire none either.
    int settled_ = -1;
    bool bound_ = false;
    bool sampled_ = false; // sample_ holds the values of sampledAt_
    bool touched_ = false; // some binding's transform was set by others since the last pass
    bool warned_ = false;
    // Bindings of the other kinds read every frame, their transform not watched.
    uint32_t unwatched_ = 0;
    SampledAt sampledAt_;
    // Bindings of the kinds that are written every frame (blend shapes, alpha).
    PoolVector<uint32_t> always_;

    PoolVector<Target> targets_; // per binding of the controller
    PoolVector<float> sample_;   // per channel, this frame's values
    PoolVector<float> rest_;     // per channel
    PoolVector<Turn> turns_;     // per binding, read only for LocalEulerAngles
    PoolVector<Other> others_;   // per binding, read only for blend shapes and alpha
    PoolVector<float> values_;
    float nextTime_ = 0;
    float elapsed_ = 0;
    float duration_ = 0;
    int systemSlot_ = -1;
};
} // namespace platform
