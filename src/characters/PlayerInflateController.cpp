/*
 * Spreads air over the blend shapes and turns each shape's new fill into a tween of its weight and
 * of the body's scale. Inflate walks the list forwards, passing on what each shape could not hold;
 * GetInflate walks it backwards and adds up what each shape gave. Fill counts change at once while
 * the mesh follows over durationInflate, so the fill level describes where the body is heading,
 * not what is on screen. Both end by reporting that level to the controller.
 */
#include "characters/PlayerInflateController.hpp"

#include "characters/BaseCharacterController.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/tween/TweenManager.hpp"

namespace
{
constexpr float FullWeight = 100.0f;
// Float leftovers smaller than this (in weight units) count as full or empty, so a shape that a
// designer's tick sizes bring to 99.99999 reads as exactly full, and one left at 0.00001 as empty.
constexpr float WeightSnap = 1e-3f;
// Together with ScalePerFill this gives the body's scale, for example 1.5 + 0.5 × 0.5 = 1.75 at
// half fill.
constexpr float EmptyScale = 1.5f;
constexpr float ScalePerFill = 0.5f;
} // namespace

using platform::SkinnedMeshRenderer;
using platform::Transform;

// Fills this shape and returns the overflow. With count at 90 and `precent` 0.25 the room is 0.1,
// so count becomes 100 and about 0.15 is returned; a shape that is already full returns the whole
// amount.
float PlayerInflateController::BlendShapeInflate::Inflate(float precent,
                                                          SkinnedMeshRenderer& skinnedMeshRenderer,
                                                          Transform& transform,
                                                          const std::function<float()>& totalPrecent,
                                                          float duration)
{
    const float room = (FullWeight - count) / FullWeight;
    const float rest = precent - room;
    // An exact fit takes the else branch too, so a filled shape holds exactly 100 rather than a
    // rounded sum.
    if (rest < 0)
        count += precent * FullWeight;
    else
        count = FullWeight;
    if (count > FullWeight - WeightSnap)
        count = FullWeight;
    // Runs after count has changed, because both the weight's target and the total behind the
    // scale are read from it.
    StartTween(skinnedMeshRenderer, transform, totalPrecent, duration);
    // Anything that fits returns a literal 0, which the exact comparison in the caller's loop
    // relies on.
    return rest > 0 ? rest : 0.0f;
}

// Drains this shape and returns what it gave. With count at 30 and `precent` 0.5 it gives 0.3 and
// ends at 0; an empty shape gives 0.
float PlayerInflateController::BlendShapeInflate::GetInflate(float precent,
                                                             SkinnedMeshRenderer& skinnedMeshRenderer,
                                                             Transform& transform,
                                                             const std::function<float()>& totalPrecent,
                                                             float duration)
{
    const float current = count / FullWeight;
    float taken;
    if (current - precent >= 0)
    {
        taken = precent;
        count -= precent * FullWeight;
    }
    else
    {
        taken = current;
        count = 0;
    }
    // Rounding in the subtraction can leave count a hair below 0.
    count = Clamp(count, 0.0f, FullWeight);
    if (count < WeightSnap)
    {
        // What is returned is what left the body, the snapped crumb included.
        taken = current;
        count = 0;
    }
    StartTween(skinnedMeshRenderer, transform, totalPrecent, duration);
    return taken;
}

void PlayerInflateController::BlendShapeInflate::StartTween(SkinnedMeshRenderer& skinnedMeshRenderer,
                                                            Transform& transform,
                                                            const std::function<float()>& totalPrecent,
                                                            float duration)
{
    auto& tweens = skinnedMeshRenderer.GetEngine().Tweens();
    // Only this shape's own sequence is replaced; sequences started by other shapes keep running.
    if (currentTween)
    {
        tweens.Kill(currentTween);
        currentTween = {};
    }
    // The callbacks outlive this call, so they capture the mesh pointer and the index by value
    // rather than `this`, which is an element of a vector and may move.
    SkinnedMeshRenderer* mesh = &skinnedMeshRenderer;
    const int shape = index;
    const float scale = EmptyScale + ScalePerFill * totalPrecent();
    // Linked to the mesh, so the getter and setter never outlive it.
    currentTween =
        tweens.Sequence()
            .Append(tweens
                        .To([mesh, shape] { return mesh->GetBlendShapeWeight(shape); },
                            [mesh, shape](float w) { mesh->SetBlendShapeWeight(shape, w); }, count, duration)
                        .SetLink(mesh))
            .Join(tweens.Scale(transform, scale, duration))
            .Play();
}

void PlayerInflateController::SetCharacterController(BaseCharacterController* controller)
{
    characterController = controller;
}

void PlayerInflateController::Inflate(float precent)
{
    const std::function<float()> total = [this] { return GetTotalPrecent(); };
    for (BlendShapeInflate& shape : blendShapeInflates)
    {
        // Each shape gets only what the one before could not take: two shapes at 90 and 0 given
        // 0.25 end at 100 and about 15.
        precent = shape.Inflate(precent, *skinnedMeshRenderer, transform(), total, durationInflate);
        if (precent == 0)
            break;
    }
    Report();
}

float PlayerInflateController::GetInflate(float precent)
{
    const std::function<float()> total = [this] { return GetTotalPrecent(); };
    float sum = 0;
    for (auto it = blendShapeInflates.rbegin(); it != blendShapeInflates.rend(); ++it)
    {
        // The sum only decides when to stop. With shapes at 100 and 30 and `precent` 0.5, the last
        // gives 0.3, which is too little, so the first gives 0.5 and the sum is 0.8.
        sum += it->GetInflate(precent, *skinnedMeshRenderer, transform(), total, durationInflate);
        if (sum >= precent)
            break;
    }
    Report();
    if (blendShapeInflates.empty())
        return 0;
    // Dividing by the number of shapes makes `capacity` the air of a completely full body: a sum
    // of 0.8 over two shapes with capacity 10 returns 4.
    return capacity * sum / static_cast<float>(blendShapeInflates.size());
}

// The plain mean of the shapes' fills, so each shape weighs the same: 100 and 15 give 0.575.
float PlayerInflateController::GetTotalPrecent() const
{
    if (blendShapeInflates.empty())
        return 0;
    float sum = 0;
    for (const BlendShapeInflate& shape : blendShapeInflates)
        sum += shape.GetCurrentPrecent();
    return sum / static_cast<float>(blendShapeInflates.size());
}

void PlayerInflateController::Report()
{
    BaseCharacterController* controller = characterController.Get();
    // Before SetCharacterController, or once the controller is gone, fills still change but nobody
    // is told.
    if (!controller)
        return;
    const float total = GetTotalPrecent();
    controller->SetInflatedAnimation(total);
    controller->SetSpeedModifier(total);
}
