#include "platform/render/RenderWorld.hpp"

namespace platform
{
RenderWorld::~RenderWorld()
{
    renderers_.Clear();
    particles_.Clear();
    cameras_.Clear();
}

// Asked every physics step by some components; a scene has a camera or two, so a walk of the
// roster is cheaper than keeping an answer up to date.
Camera* RenderWorld::MainCamera() const
{
    Camera* first = nullptr;
    Camera* main = nullptr;
    cameras_.ForEach(
        [&](Camera& c)
        {
            if (!first)
                first = &c;
            if (!main && c.isMain)
                main = &c;
        });
    return main ? main : first;
}

void RenderWorld::Sweep()
{
    renderers_.Sweep();
    particles_.Sweep();
    cameras_.Sweep();
}

void RenderWorld::Join(Renderer& r)
{
    renderers_.Add(r);
}

void RenderWorld::Leave(Renderer& r)
{
    renderers_.Remove(r);
}

void RenderWorld::Join(ParticleSystem& p)
{
    particles_.Add(p);
}

void RenderWorld::Leave(ParticleSystem& p)
{
    particles_.Remove(p);
}

void RenderWorld::Join(Camera& c)
{
    cameras_.Add(c);
}

void RenderWorld::Leave(Camera& c)
{
    cameras_.Remove(c);
}
} // namespace platform
