#include "guidance/Bildboard.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/scene/Transform.hpp"

#include <cstring>

namespace SpringmoorCode
{
void Bildboard::onLateFrame()
{
    platform::Engine& engine = GetEngine();
    // Only what is drawn needs to face anyone: with nothing drawing the frames (a headless run)
    // a park's hundreds of labels and mood faces are left as they are. Turns are absolute, and
    // this runs before the frame is drawn, so the first frame drawn shows the board right.
    if (!engine.Rendering().Viewed())
        return;
    platform::Camera* camera = platform::Camera::Main(engine);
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
