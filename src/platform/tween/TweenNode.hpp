// The tween manager's pool record. Internal to the tween facility: game code sees only handles
// and builders (TweenManager.hpp).
//
// One record serves every kind of tween, a sequence and a sequence's callback step, so the pool
// is one array of one type and a slot can be reused by any kind. The fields an update touches
// come first.
#pragma once

#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "platform/tween/Ease.hpp"
#include "platform/tween/TweenBuilder.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace platform
{
class Transform;

namespace tween_detail
{
// A link to an object that was already gone when the tween was built: set, yet no slot has it.
constexpr ObjectId GoneObject{~0u, 1};

inline float NonNegative(float seconds)
{
    return seconds > 0.0f ? seconds : 0.0f; // NaN too
}

enum class Kind : uint8_t
{
    Float,
    Vector2,
    Vector3,
    Position,
    LocalPosition,
    LocalScale,
    Rotation,      // world rotation, shortest way (also the end of a look-at)
    LocalRotation, // local rotation, shortest way
    EulerRotation, // world rotation through the Euler angles themselves
    LocalEulerRotation,
    LookAt,
    Jump,
    Sequence,
    Callback, // a sequence step that only runs its callback
};

enum class State : uint8_t
{
    Free,
    Building, // held by a builder, not yet played or appended
    Pending,  // played; begins at the next update
    Running,
    Step,  // owned by a sequence
    Ended, // completed or killed; its slot is freed by the next sweep
};

struct FloatAccess
{
    std::function<float()> get;
    std::function<void(float)> set;
};
struct Vec2Access
{
    std::function<Vec2()> get;
    std::function<void(Vec2)> set;
};
struct Vec3Access
{
    std::function<Vec3()> get;
    std::function<void(Vec3)> set;
};
using Access = std::variant<std::monostate, FloatAccess, Vec2Access, Vec3Access>;

struct SequenceStep
{
    uint32_t node; // pool index of the step
    float start;   // seconds into the sequence
    float span;    // delay plus every repetition
    bool done;     // ended in the current repetition
};

struct SequenceData
{
    // Sorted by start time; steps that start together keep the order they were added in.
    std::vector<SequenceStep> steps;
    // The objects of the sequence and of all its steps: the death of any one ends the sequence.
    std::vector<ObjectId> links;
    float duration = 0;  // one repetition
    float lastStart = 0; // where a Join places its step
    int64_t repetition = 0;
};

struct Node
{
    State state = State::Free;
    Kind kind = Kind::Float;
    Ease ease = DefaultEase;
    LoopMode loopMode = LoopMode::Restart;
    bool captured = false; // start values read
    bool relative = false;
    bool quatEnd = false;    // the rotation's end was given as a rotation, not as angles
    bool completing = false; // inside Complete: a nested Complete of the same tween is refused
    int32_t loops = 1;       // -1: endless
    float duration = 0;
    float delay = 0;
    double time = 0; // seconds since it was first updated (a root only)
    ObjectId target; // the animated transform's object, set automatically
    ObjectId link;   // an object named with SetLink
    Vec3 start, end;
    Access access;
    Transform* transform = nullptr;
    Quat startRotation, endRotation;
    Vec3 up; // look-at
    float jumpPower = 0;
    int32_t jumpCount = 1;
    std::function<void()> onComplete;
    std::unique_ptr<SequenceData> sequence; // kept across reuse of the slot
    TweenHandle owner;                      // a step's sequence
};
} // namespace tween_detail
} // namespace platform
