/*
 * Decides at each physics step whether a target's icon shows, where on the screen it is sent and
 * how it is turned. Init pairs the targets with new icons and Activate opens or closes the update,
 * while the icons themselves carry out the scaling and gliding. Targets, icons and the player are
 * held by handle and looked up anew each step, so one that has vanished is noticed there.
 */
#include "guidance/PointerArrow/PointerArrowController.hpp"

#include "guidance/PointerArrow/IPointerTarget.hpp"
#include "guidance/PointerArrow/PointerIcon.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/ui/Canvas.hpp"

#include <algorithm>
#include <limits>

namespace PointerArrow
{
void PointerArrowController::onCreated()
{
    canvas = GetComponent<platform::Canvas>();
}

void PointerArrowController::Init(std::span<IPointerTarget* const> targets, platform::Transform& player)
{
    playerTransform = &player;
    pointerTargets.assign(targets.size(), Target{});
    platform::Transform* parent = canvas ? &canvas->transform() : &transform();
    for (size_t i = 0; i < targets.size(); ++i)
    {
        PointerIcon* icon = platform::Instantiate(GetScene(), pointerTemplate, parent);
        // An icon that could not be made leaves an empty handle, which the step skips; the entry
        // stays so that the order still matches the caller's list.
        pointerTargets[i] = Target(targets[i], icon);
    }
}

void PointerArrowController::Activate(bool active)
{
    isActive = active;
    if (active)
        return;
    // The step returns early once the flag is off, so the icons have to be told to hide here.
    for (const Target& t : pointerTargets)
        if (PointerIcon* icon = t.PointerIcon.Get())
            icon->Hide();
}

platform::Camera* PointerArrowController::ViewCamera() const
{
    if (platform::Camera* c = _camera.Get())
        return c;
    return platform::Camera::Main(GetEngine());
}

void PointerArrowController::onPhysicsStep()
{
    if (!isActive)
        return;
    platform::Camera* camera = ViewCamera();
    platform::Transform* player = playerTransform.Get();
    if (!camera || !player)
        return;
    const std::array<platform::Plane, 6> planes = camera->FrustumPlanes();
    const Vec3 from = player->Position();
    for (const Target& record : pointerTargets)
    {
        PointerIcon* icon = record.PointerIcon.Get();
        if (!icon)
            continue;
        const IPointerTarget* target = record.PointerTarget.Get();
        if (!target)
        {
            // Nothing left to point at.
            icon->Hide();
            continue;
        }
        const Vec3 d = target->GetPosition() - from;
        const float length = d.Length();
        const platform::Ray ray(from, d);
        float best = std::numeric_limits<float>::infinity();
        int planeIndex = 0;
        for (int i = 0; i < 4; ++i)
        {
            float enter = 0;
            if (planes[size_t(i)].Raycast(ray, enter) && enter < best)
            {
                best = enter;
                planeIndex = i;
            }
        }
        // With the target 20 units away and the nearest side plane at 8, the distance is 8 and the
        // icon shows at that crossing. With the plane at 30, or no crossing at all, the clamp
        // gives 20 and the icon hides. A target at the player's own position has length 0 and so
        // hides as well, which PurchasePointers relies on.
        const float distance = std::clamp(best, 0.0f, length);
        const Vec3 screen = camera->WorldToScreenPoint(ray.GetPoint(distance));
        if (length > distance)
            icon->Show();
        else
            icon->Hide();
        // This comes after Show because an icon whose flag is off ignores positions.
        icon->SetPosition(screen, GetIconRotation(planeIndex));
    }
}

Quat PointerArrowController::GetIconRotation(int planeIndex)
{
    // Made once: every pointer asks for one of these every physics step.
    static const Quat turns[4] = {Quat::Euler(0, 0, 90), Quat::Euler(0, 0, -90), Quat::Euler(0, 0, 180),
                                  Quat::Euler(0, 0, 0)};
    return planeIndex >= 0 && planeIndex < 4 ? turns[planeIndex] : Quat::Identity();
}
} // namespace PointerArrow
