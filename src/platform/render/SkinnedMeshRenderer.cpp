#include "platform/render/SkinnedMeshRenderer.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace platform
{
int KnownBlendShapeCount(std::string_view mesh)
{
    static constexpr std::array<std::pair<std::string_view, int>, 2> known{{
        {"character", 4},
        {"trampolineBed", 2},
    }};
    for (const auto& [name, count] : known)
        if (name == mesh)
            return count;
    return -1;
}

int SkinnedMeshRenderer::BlendShapeCount() const
{
    Size();
    return static_cast<int>(weights_.size());
}

// Sized on first use rather than per call: the loader writes the fields after construction, and
// the per-frame writers (animators, tweens) must not pay for the mesh table.
void SkinnedMeshRenderer::Size() const
{
    if (sized_)
        return;
    int count = blendShapeCount_ >= 0 ? blendShapeCount_ : KnownBlendShapeCount(Mesh());
    weights_.resize(static_cast<size_t>(std::max(count, 0)), 0.0f);
    sized_ = true;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const
{
    Size();
    return index >= 0 && static_cast<size_t>(index) < weights_.size() ? weights_[static_cast<size_t>(index)]
                                                                      : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight)
{
    Size();
    if (index >= 0 && static_cast<size_t>(index) < weights_.size())
        weights_[static_cast<size_t>(index)] = weight;
}

std::span<const float> SkinnedMeshRenderer::BlendShapeWeights() const
{
    Size();
    return weights_;
}
} // namespace platform
