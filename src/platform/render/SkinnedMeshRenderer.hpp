// A mesh with blend shapes: per-shape weights, normally 0 (not applied) to 100 (fully applied),
// read and written by index. Tweens, animator clips and game code all write them here; the drawing
// side only reads them.
//
// The number of blend shapes comes from `blendShapeCount` when the data gives it, otherwise from
// the table of procedural meshes (KnownBlendShapeCount). An index outside the mesh's shapes is
// ignored on write and reads as 0. Weights are not clamped: a wobble that overshoots to 150 is
// stored as 150, and the drawing side decides how far a shape may be pushed.
#pragma once

#include "platform/render/Renderer.hpp"

#include <span>
#include <string_view>
#include <vector>

namespace platform
{
// Blend shapes of the procedural meshes the drawing side generates; -1 for a name it does not
// know. "character": 0 belly, 1 chest, 2 arms, 3 legs; "trampolineBed": 0 flatten, 1 sag.
int KnownBlendShapeCount(std::string_view mesh);

class SkinnedMeshRenderer final : public Renderer
{
public:
    int BlendShapeCount() const;
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);
    // One weight per blend shape, for the drawing side.
    std::span<const float> BlendShapeWeights() const;

protected:
    void MeshChanged() override { sized_ = false; }

private:
    friend void RegisterRenderTypes(Registry& registry);
    void Size() const;

    int blendShapeCount_ = -1; // -1: from the mesh table
    // Design-time initial weights; shorter than the shape count means the rest start at 0.
    mutable std::vector<float> weights_;
    mutable bool sized_ = false;
};
} // namespace platform
