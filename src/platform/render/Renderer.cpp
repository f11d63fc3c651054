#include "platform/render/Renderer.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/render/RenderWorld.hpp"

namespace platform
{
Renderer::~Renderer()
{
    // Only reachable without onDisabled if the scene skipped it; never leave a dangling member.
    if (renderSlot_ >= 0)
        GetEngine().Rendering().Leave(*this);
}

void Renderer::onEnabled()
{
    GetEngine().Rendering().Join(*this);
}

void Renderer::onDisabled()
{
    GetEngine().Rendering().Leave(*this);
}
} // namespace platform
