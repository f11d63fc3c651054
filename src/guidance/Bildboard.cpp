#include "guidance/Bildboard.hpp"

#include "platform/render/Camera.hpp"
#include "platform/scene/Transform.hpp"

#include <cstring>

namespace SpringmoorCode
{
void Bildboard::onLateFrame()
{
    platform::Camera* camera = platform::Camera::Main(GetEngine());
    if (!camera)
        return;
    platform::Transform& t = transform();
    const platform::Transform* parent = t.Parent();
    Turned now{t.Position(), camera->transform().Forward(), parent ? parent->Rotation() : Quat::Identity(),
               t.LocalRotation()};
    // Compared by bits, as the transform compares what it is given.
    if (turned_ && std::memcmp(&now, &last_, sizeof now) == 0)
        return;
    // Parallel to the view direction rather than towards the camera's position: side by side,
    // billboards stay coplanar instead of fanning out.
    t.LookAt(now.position + now.forward, Vec3::Up());
    now.localRotation = t.LocalRotation();
    last_ = now;
    turned_ = true;
}
} // namespace SpringmoorCode
