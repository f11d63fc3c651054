// The meshes, textures and fonts a render list names, by id, built on the CPU the first time a
// name is asked for: procedural meshes (ProceduralMesh.hpp) in a near and a far version,
// procedural textures (ProceduralTexture.hpp) or pictures under the assets root, and font atlases
// (FontAtlas.hpp). The render list builder asks by name and writes ids; the GL step uploads what
// an id holds the first time it draws it. No GL here, so the list can be built and checked
// without a display.
//
// What cannot be read is said once in the log and stands in as nothing: a mesh name nobody knows
// is MeshId -1 (its renderers draw nothing), a texture that cannot be read is White (drawn in
// the colour alone), a font file that cannot be read borrows the default font, and a missing
// default font leaves texts undrawn.
//
// The data stays after upload, so a GL context that is lost (the browser's) can be filled again.
#pragma once

#include "common/Math.hpp"
#include "platform/render/ProceduralMesh.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform
{
class FontAtlas;

using MeshId = int;         // -1: no mesh
using TextureId = uint32_t; // an index; 0 is plain white

// The blend shapes a mesh draws with, at most.
constexpr int MaxBlendShapes = 4;

struct RenderMesh
{
    MeshData data;
    // The sphere around the mesh with every blend shape at full weight, in mesh units.
    Vec3 centre;
    float radius = 0;
    float blobShadow = 0; // radius in mesh units; 0: casts none
    int shapeCount = 0;   // blend shapes drawn, at most MaxBlendShapes
    int triangles = 0;
    MeshId far = -1; // the far version of this mesh; -1 for a far version itself
};

struct RenderTexture
{
    int width = 0, height = 0;
    int channels = 4; // 4: RGBA; 1: a distance field (a font's atlas)
    bool repeat = false;
    bool translucent = false; // has texels that are not opaque: drawn blended
    std::vector<uint8_t> pixels;
    std::shared_ptr<const FontAtlas> atlas; // a font's texels live in its atlas

    // Rows top first.
    std::span<const uint8_t> Pixels() const;
};

struct RenderFont
{
    std::shared_ptr<const FontAtlas> atlas; // null: no font to draw with
    TextureId texture = 0;
};

class RenderAssets
{
public:
    static constexpr TextureId White = 0;
    static constexpr TextureId Dot = 1; // a soft round dot, for particles and blob shadows

    // `fontPath` empty: DejaVu Sans Bold.
    RenderAssets(std::string assetsDir, std::string fontPath = {});
    ~RenderAssets();
    RenderAssets(const RenderAssets&) = delete;
    RenderAssets& operator=(const RenderAssets&) = delete;

    // The near version of a named mesh; -1 (said once) for a name no procedural mesh has.
    MeshId FindMesh(const std::string& name);
    const RenderMesh& Mesh(MeshId id) const { return meshes_[static_cast<size_t>(id)]; }
    size_t MeshCount() const { return meshes_.size(); }

    // A procedural texture by name, else a picture file under the assets root; White for "" and
    // for what cannot be read.
    TextureId FindTexture(const std::string& name, bool repeat);
    const RenderTexture& Texture(TextureId id) const { return textures_[id]; }
    size_t TextureCount() const { return textures_.size(); }

    // "" is the default font; other names are font files under the assets root.
    const RenderFont& Font(const std::string& name);

private:
    void WarnOnce(const std::string& key, const std::string& message);
    TextureId AddTexture(RenderTexture texture);

    std::string assetsDir_;
    std::string fontPath_;
    std::vector<RenderMesh> meshes_;
    std::unordered_map<std::string, MeshId> meshIds_;
    std::vector<RenderTexture> textures_;
    // By name, one table per wrap mode, so that a look-up builds no key.
    std::unordered_map<std::string, TextureId> repeatIds_, clampIds_;
    std::unordered_map<std::string, RenderFont> fonts_;
    std::unordered_set<std::string> warned_;
};
} // namespace platform
