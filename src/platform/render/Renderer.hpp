// What every drawn mesh shares: the name of a procedural mesh the drawing side generates, the
// renderer's own material and a visibility switch. The components only hold values; nothing here
// touches GL, so headless runs and tests carry them at no cost. While enabled and active in the
// hierarchy a renderer is on the render world's roster (RenderWorld.hpp), which is all the
// drawing side looks at.
#pragma once

#include "platform/render/Material.hpp"
#include "platform/scene/Component.hpp"

#include <cstdint>
#include <string>

namespace platform
{
class Registry;
void RegisterRenderTypes(Registry& registry);

class Renderer : public Component
{
public:
    ~Renderer() override;

    // "character", "trampolineBed", "arrow", ...
    const std::string& Mesh() const { return mesh_; }
    void SetMesh(std::string mesh)
    {
        mesh_ = std::move(mesh);
        MeshChanged();
    }

    // This renderer's own instance: changes show on this object only.
    Material& material() { return material_; }
    const Material& material() const { return material_; }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    // The engine frame (`FrameTime::frameCount`) in which a render list last took this renderer
    // in, past its culling; 0 while none has. Work that only shows, such as a turn nothing else
    // reads, may wait while a renderer is not drawn: it is off screen, or nothing draws at all.
    uint64_t DrawnFrame() const { return drawnFrame_; }

    void onEnabled() final;
    void onDisabled() final;

protected:
    virtual void MeshChanged() {}

private:
    friend void RegisterRenderTypes(Registry& registry);
    friend class RenderWorld;
    friend class RenderListBuilder;

    std::string mesh_;
    Material material_;
    bool visible_ = true;
    int renderSlot_ = -1; // in the render world's roster
    mutable uint64_t drawnFrame_ = 0;
};
} // namespace platform
