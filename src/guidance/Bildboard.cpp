#include "guidance/Bildboard.hpp"

#include "platform/render/Camera.hpp"
#include "platform/scene/Transform.hpp"

namespace SpringmoorCode
{
void Bildboard::onLateFrame()
{
    platform::Camera* camera = platform::Camera::Main(GetEngine());
    if (!camera)
        return;
    platform::Transform& t = transform();
    // Parallel to the view direction rather than towards the camera's position: side by side,
    // billboards stay coplanar instead of fanning out.
    t.LookAt(t.Position() + camera->transform().Forward(), Vec3::Up());
}
} // namespace SpringmoorCode
