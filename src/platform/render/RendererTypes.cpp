/*
 * Describes the render components to the registry: which members data may set, under what names
 * and within what limits. The fields shared by both mesh renderers are declared once on their
 * base, and each renderer takes them from there. Limits on a single value sit beside its field,
 * while rules that span several fields are check functions that return a message, or an empty
 * string when the values agree.
 */
#include "platform/assets/Registry.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"

#include <string>

namespace platform
{
void RegisterRenderTypes(Registry& registry)
{
    registry.AddRecord<Material>("Material")
        .Field("color", &Material::color)
        .Field("mainTexture", &Material::mainTexture)
        .Field("mainTextureOffset", &Material::mainTextureOffset)
        .Field("mainTextureScale", &Material::mainTextureScale);
    // These members are private; naming them here relies on the friend declaration in Renderer.
    registry.AddBase<Renderer>("Renderer")
        .Field("mesh", &Renderer::mesh_)
        .Field("material", &Renderer::material_)
        .Field("visible", &Renderer::visible_);
    registry.AddComponent<MeshRenderer>("MeshRenderer").Base<Renderer>();
    registry.AddComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer")
        .Base<Renderer>()
        .Field("blendShapeCount", &SkinnedMeshRenderer::blendShapeCount_)
        .Field("blendShapeWeights", &SkinnedMeshRenderer::weights_)
        .Check(
            [](const SkinnedMeshRenderer& r) -> std::string
            {
                // A count given in the data wins, even 0; otherwise the mesh table decides, so
                // "trampolineBed" alone gives 2. BlendShapeCount() must not be used here: it
                // resizes the weights to fit, which would drop the surplus this check looks for
                // and turn an unknown mesh into 0 shapes.
                const int count =
                    r.blendShapeCount_ >= 0 ? r.blendShapeCount_ : KnownBlendShapeCount(r.Mesh());
                if (count < 0)
                    return "mesh \"" + r.Mesh() +
                           "\" is not a known procedural mesh; give blendShapeCount to say how many blend "
                           "shapes it has";
                // The cast needs the negative case gone first, since -1 would become a huge limit
                // that no list exceeds. Three weights for "trampolineBed" are refused; one passes,
                // and the second shape starts at 0.
                if (r.weights_.size() > static_cast<size_t>(count))
                    return "blendShapeWeights has " + std::to_string(r.weights_.size()) + " weights for " +
                           std::to_string(count) + " blend shapes";
                return {};
            });

    registry.AddEnum<ParticleShape>("ParticleShape",
                                    {{"Cone", ParticleShape::Cone}, {"Sphere", ParticleShape::Sphere}});
    registry.AddEnum<ParticleLook>("ParticleLook",
                                   {{"Dot", ParticleLook::Dot}, {"Flake", ParticleLook::Flake}});
    registry.AddRecord<ParticleBurst>("ParticleBurst")
        .Field("time", &ParticleBurst::time)
        .Min(0)
        .Field("count", &ParticleBurst::count)
        .Min(0);
    // Each Min or Range applies to the field just before it, so a new field must not be slipped in
    // between.
    registry.AddComponent<ParticleSystem>("ParticleSystem")
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("looping", &ParticleSystem::looping)
        .Field("duration", &ParticleSystem::duration)
        .Min(0.001)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Range(0, 100000)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Min(0)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("lifetime", &ParticleSystem::lifetime)
        .Min(0)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("shape", &ParticleSystem::shape)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Range(0, 180)
        .Field("radius", &ParticleSystem::radius)
        .Min(0)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("drag", &ParticleSystem::drag)
        .Min(0)
        .Field("startSize", &ParticleSystem::startSize)
        .Min(0)
        .Field("endSize", &ParticleSystem::endSize)
        .Min(0)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("palette", &ParticleSystem::palette)
        .Field("look", &ParticleSystem::look)
        .Field("flakeAspect", &ParticleSystem::flakeAspect)
        .Min(0.05)
        .Field("randomSeed", &ParticleSystem::randomSeed)
        .Check(
            [](const ParticleSystem& p) -> std::string
            {
                // Equal ends pass as a fixed speed: (2, 2) is accepted, (3, 2) is not.
                if (p.startSpeed.y < p.startSpeed.x)
                    return "startSpeed is a range [min, max]; max is below min";
                return {};
            });
}
} // namespace platform
