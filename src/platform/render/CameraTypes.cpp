/*
 * Tells the registry which camera fields data files may set and within which limits.
 */
#include "platform/assets/Registry.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/FollowCamera.hpp"

namespace platform
{
void RegisterCameraTypes(Registry& registry)
{
    // Stopping at 179 degrees keeps the half angle below 90, where its tangent is finite. The
    // check compares two fields, which a limit on one cannot do; with the near plane above zero it
    // also keeps the far plane positive.
    registry.AddComponent<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Range(1, 179)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Min(1e-4)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("isMain", &Camera::isMain)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Check(
            [](const Camera& c)
            { return c.farClipPlane > c.nearClipPlane ? "" : "farClipPlane must lie beyond nearClipPlane"; });

    registry.AddComponent<FollowCamera>("FollowCamera")
        .Field("target", &FollowCamera::target)
        .Field("followOffset", &FollowCamera::followOffset)
        .Field("damping", &FollowCamera::damping)
        .Min(0)
        .Field("lookAtTarget", &FollowCamera::lookAtTarget);
}
} // namespace platform
