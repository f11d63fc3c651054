// What there is to draw and to draw from, kept as rosters (common/Roster.hpp) rather than found by
// searching the scene: mesh renderers (static and skinned), particle systems and cameras join
// while they are enabled and active in the hierarchy. The engine keeps one, headless too, since
// the main camera is the game's as much as the renderer's; the render list (RenderListBuilder)
// is built from it.
//
// A new kind of drawable is one more roster here, joined from its component's onEnabled and left
// from its onDisabled, and one more pass of the render list builder.
#pragma once

#include "common/Roster.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/Renderer.hpp"

#include <cstddef>

namespace platform
{
class RenderWorld
{
public:
    RenderWorld() = default;
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;
    // Members that outlive the world (a scene torn down after it) must not reach back.
    ~RenderWorld();

    // The first enabled camera marked isMain, in the order the cameras were enabled, else the
    // first enabled camera; null when there is none.
    Camera* MainCamera() const;

    // In the order they joined; a walk survives members leaving or joining during it (Roster.hpp).
    const Roster<Renderer, &Renderer::renderSlot_>& Renderers() const { return renderers_; }
    const Roster<ParticleSystem, &ParticleSystem::renderSlot_>& ParticleSystems() const { return particles_; }
    const Roster<Camera, &Camera::renderSlot_>& Cameras() const { return cameras_; }
    size_t RendererCount() const { return renderers_.Size(); }
    size_t ParticleSystemCount() const { return particles_.Size(); }
    size_t CameraCount() const { return cameras_.Size(); }
    // Something draws this engine's frames from now on (a window, the frame a screenshot keeps,
    // a test's list builder): what only a viewer sees, such as a billboard facing the camera, is
    // kept up only while there is one. Counted, so that each viewer adds and removes itself.
    bool Viewed() const { return viewers_ > 0; }
    void AddViewer() { ++viewers_; }
    void RemoveViewer() { viewers_ -= viewers_ > 0 ? 1 : 0; }

    // Closes the holes members left, so that a frame's walks skip none.
    void Sweep();

private:
    friend class Camera;
    friend class ParticleSystem;
    friend class Renderer;

    void Join(Renderer& r);
    void Leave(Renderer& r);
    void Join(ParticleSystem& p);
    void Leave(ParticleSystem& p);
    void Join(Camera& c);
    void Leave(Camera& c);

    Roster<Renderer, &Renderer::renderSlot_> renderers_;
    Roster<ParticleSystem, &ParticleSystem::renderSlot_> particles_;
    Roster<Camera, &Camera::renderSlot_> cameras_;
    int viewers_ = 0;
};
} // namespace platform
