/*
 * Turns names into small integer ids by building each mesh, texture or font on first request and
 * remembering the answer, so later requests are one map look-up. Failures are remembered too: a
 * name that could not be resolved keeps its fallback id for the life of the object and is not
 * tried again. Ids are positions in vectors that only grow, so they stay valid, whereas a
 * reference to a mesh or texture may dangle once another is added. Font atlases are also shared
 * between instances through a process-wide cache.
 */
#include "platform/render/RenderAssets.hpp"

#include "platform/log/Log.hpp"
#include "platform/render/FontAtlas.hpp"
#include "platform/render/ImageFile.hpp"
#include "platform/render/ProceduralTexture.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace platform
{
namespace
{
// Baking an atlas takes a sixth of a second; every renderer of the process shares one per font.
std::shared_ptr<const FontAtlas> SharedFont(const std::string& path, std::string& error)
{
    static std::unordered_map<std::string, std::shared_ptr<const FontAtlas>> cache;
    auto it = cache.find(path);
    if (it != cache.end())
        return it->second;
    auto font = std::make_shared<FontAtlas>();
    // A failed load is not cached here, so another RenderAssets asking for the same path tries the
    // file again.
    if (!font->Load(path, error))
        return nullptr;
    cache.emplace(path, font);
    return font;
}

RenderTexture Rgba(int w, int h, std::vector<uint8_t> pixels, bool repeat)
{
    RenderTexture t;
    t.width = w;
    t.height = h;
    t.repeat = repeat;
    t.pixels = std::move(pixels);
    // Starts at the first alpha byte and steps one pixel at a time, stopping at the first alpha
    // below 255.
    for (size_t i = 3; i < t.pixels.size() && !t.translucent; i += 4)
        t.translucent = t.pixels[i] < 255;
    return t;
}

std::vector<uint8_t> DotPixels(int size)
{
    std::vector<uint8_t> px(size_t(size * size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Pixel centres map to -1..1: at size 32, x = 0 gives -0.96875 and x = 31 gives
            // 0.96875.
            const float dx = (float(x) + 0.5f) / float(size) * 2 - 1,
                        dy = (float(y) + 0.5f) / float(size) * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Opaque out to r = 5/6, then a linear fade to clear at r = 1; the corners clamp to 0.
            const float a = Clamp01((1.0f - r) * 6.0f);
            uint8_t* p = &px[size_t(y * size + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(a * 255);
        }
    return px;
}

// Reads everything it derives before the final move empties `data`. The radius is half the bounds'
// diagonal, about 0.87 for a unit cube.
RenderMesh Prepare(MeshData data)
{
    RenderMesh m;
    m.centre = (data.boundsMin + data.boundsMax) * 0.5f;
    m.radius = (data.boundsMax - data.boundsMin).Length() * 0.5f;
    m.blobShadow = data.blobShadowRadius;
    m.shapeCount = std::min<int>(int(data.shapes.size()), MaxBlendShapes);
    m.triangles = int(data.indices.size() / 3);
    m.data = std::move(data);
    return m;
}
} // namespace

std::span<const uint8_t> RenderTexture::Pixels() const
{
    if (atlas)
        return atlas->Pixels();
    return pixels;
}

RenderAssets::RenderAssets(std::string assetsDir, std::string fontPath)
    : assetsDir_(std::move(assetsDir)), fontPath_(std::move(fontPath))
{
    // These two must be added first and in this order, because White and Dot are fixed as ids 0
    // and 1.
    AddTexture(Rgba(1, 1, {255, 255, 255, 255}, true));
    constexpr int dotSize = 32;
    AddTexture(Rgba(dotSize, dotSize, DotPixels(dotSize), false));
}

RenderAssets::~RenderAssets() = default;

void RenderAssets::WarnOnce(const std::string& key, const std::string& message)
{
    if (warned_.insert(key).second)
        Log::Warning(message);
}

TextureId RenderAssets::AddTexture(RenderTexture texture)
{
    textures_.push_back(std::move(texture));
    return TextureId(textures_.size() - 1);
}

MeshId RenderAssets::FindMesh(const std::string& name)
{
    auto it = meshIds_.find(name);
    if (it != meshIds_.end())
        return it->second;
    MeshData data;
    MeshId id = -1;
    if (BuildProceduralMesh(name, data, 0))
    {
        id = MeshId(meshes_.size());
        meshes_.push_back(Prepare(std::move(data)));
        MeshData farData;
        BuildProceduralMesh(name, farData, 1);
        meshes_.push_back(Prepare(std::move(farData)));
        // The far version is pushed directly after the near one, so its id is always one higher.
        meshes_[size_t(id)].far = id + 1;
    }
    else if (!name.empty())
        WarnOnce("mesh:" + name, "renderer: no mesh is called \"" + name + "\"; its renderers draw nothing");
    meshIds_.emplace(name, id);
    return id;
}

TextureId RenderAssets::FindTexture(const std::string& name, bool repeat)
{
    if (name.empty())
        return White;
    // A name used in both wrap modes is loaded twice and gets two ids.
    auto& ids = repeat ? repeatIds_ : clampIds_;
    auto it = ids.find(name);
    if (it != ids.end())
        return it->second;
    ImageRgba image;
    std::string error;
    bool ok = BuildProceduralTexture(name, image);
    if (!ok)
    {
        std::filesystem::path path(name);
        if (path.is_relative())
            path = std::filesystem::path(assetsDir_) / path;
        ok = ReadImage(path.string(), image, error);
    }
    TextureId id = White;
    if (ok)
        id = AddTexture(Rgba(image.width, image.height, std::move(image.pixels), repeat));
    else
        WarnOnce("texture:" + name, "renderer: " + error);
    ids.emplace(name, id);
    return id;
}

const RenderFont& RenderAssets::Font(const std::string& name)
{
    auto it = fonts_.find(name);
    if (it != fonts_.end())
        return it->second;
    const std::string path = name.empty() ? (fontPath_.empty() ? FontAtlas::DefaultFontPath() : fontPath_)
                                          : (std::filesystem::path(assetsDir_) / name).string();
    std::string error;
    RenderFont f;
    f.atlas = SharedFont(path, error);
    if (f.atlas)
    {
        RenderTexture t;
        t.width = f.atlas->Width();
        t.height = f.atlas->Height();
        t.channels = 1;
        t.atlas = f.atlas;
        f.texture = AddTexture(std::move(t));
    }
    else if (name.empty())
        Log::Warning("renderer: " + error +
                     "; texts are not drawn (Debian's fonts-dejavu-core has the font)");
    else
    {
        Log::Warning("renderer: " + error + "; its texts use the default font");
        // The recursion ends there, as the empty name takes the branch above. The copy shares the
        // default's atlas and texture id, so nothing is uploaded twice.
        f = Font("");
    }
    // Map elements do not move on rehash, so the returned reference survives later calls.
    return fonts_.emplace(name, f).first->second;
}
} // namespace platform
