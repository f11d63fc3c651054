// What every drawn mesh shares: the name of a procedural mesh the drawing side generates, the
// renderer's own material and a visibility switch. The components only hold values; nothing here
// touches GL, so headless runs and tests carry them at no cost.
#pragma once

#include "platform/render/Material.hpp"
#include "platform/scene/Component.hpp"

#include <string>

namespace platform
{
class Registry;
void RegisterRenderTypes(Registry& registry);

class Renderer : public Component
{
public:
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

protected:
    virtual void MeshChanged() {}

private:
    friend void RegisterRenderTypes(Registry& registry);

    std::string mesh_;
    Material material_;
    bool visible_ = true;
};
} // namespace platform
