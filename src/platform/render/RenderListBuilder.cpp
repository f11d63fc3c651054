// RenderListBuilder, in sections:
//   1. flat geometry: quads, lines and batches
//   2. the view and the meshes: culling, far meshes, shadows, order
//   3. particles, canvases and joysticks
//   4. the overlays
#include "platform/render/RenderListBuilder.hpp"

#include "platform/input/InputSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/navigation/NavigationSystem.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/FontAtlas.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/ui/UISystem.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <typeinfo>

namespace platform
{
namespace
{
// ---------------------------------------------------------------------------------------------
// 1. Flat geometry

constexpr Color DefaultBackground{0.55f, 0.78f, 0.95f, 1};
// Below this radius on screen, in pixels, a mesh is drawn in its far version.
constexpr float FarPixels = 24;

// Corners: bottom-left, top-left, top-right, bottom-right.
void Quad(std::vector<FlatVertex>& out, const std::array<Vec3, 4>& c, Vec2 uvBL, Vec2 uvTR, Color col)
{
    const FlatVertex bl{c[0].x, c[0].y, c[0].z, uvBL.x, uvBL.y, col.r, col.g, col.b, col.a};
    const FlatVertex tl{c[1].x, c[1].y, c[1].z, uvBL.x, uvTR.y, col.r, col.g, col.b, col.a};
    const FlatVertex tr{c[2].x, c[2].y, c[2].z, uvTR.x, uvTR.y, col.r, col.g, col.b, col.a};
    const FlatVertex br{c[3].x, c[3].y, c[3].z, uvTR.x, uvBL.y, col.r, col.g, col.b, col.a};
    out.insert(out.end(), {bl, tl, tr, bl, tr, br});
}

void Line(std::vector<FlatVertex>& out, Vec3 a, Vec3 b, Color c)
{
    out.push_back({a.x, a.y, a.z, 0.5f, 0.5f, c.r, c.g, c.b, c.a});
    out.push_back({b.x, b.y, b.z, 0.5f, 0.5f, c.r, c.g, c.b, c.a});
}

// The twelve edges of a box given by its eight corners (bit 0: x, bit 1: y, bit 2: z).
void Box(std::vector<FlatVertex>& out, const std::array<Vec3, 8>& k, Color c)
{
    for (int i = 0; i < 8; ++i)
        for (int axis = 1; axis < 8; axis <<= 1)
            if (!(i & axis))
                Line(out, k[size_t(i)], k[size_t(i | axis)], c);
}

// The vertices from `first` on become one batch, or join the last one when it draws the same way
// and ends where they begin.
void AddBatch(const RenderList& list, std::vector<FlatBatch>& batches, TextureId texture, bool distanceField,
              bool world, uint32_t first, bool lines = false, bool onTop = false)
{
    const uint32_t end = uint32_t(list.vertices.size());
    if (end <= first)
        return;
    const uint32_t count = end - first;
    if (!batches.empty())
    {
        FlatBatch& last = batches.back();
        if (last.texture == texture && last.distanceField == distanceField && last.world == world &&
            last.lines == lines && last.onTop == onTop && last.first + last.count == first)
        {
            last.count += count;
            return;
        }
    }
    batches.push_back({texture, distanceField, world, lines, onTop, first, count});
}

Mat4 Ortho(float w, float h)
{
    Mat4 m;
    m.m[0][0] = 2 / w;
    m.m[1][1] = 2 / h;
    m.m[2][2] = -1.0f / 1000.0f; // canvases keep their elements' z small; deep ones still show
    m.m[3][0] = -1;
    m.m[3][1] = -1;
    return m;
}

// ---------------------------------------------------------------------------------------------
// 2. Meshes

// The longest axis of a transform's scale.
float MaxScale(const Mat4& m)
{
    const float x = Vec3(m.m[0][0], m.m[0][1], m.m[0][2]).SqrLength();
    const float y = Vec3(m.m[1][0], m.m[1][1], m.m[1][2]).SqrLength();
    const float z = Vec3(m.m[2][0], m.m[2][1], m.m[2][2]).SqrLength();
    return std::sqrt(std::max(x, std::max(y, z)));
}

// The inverse transpose of the model's 3x3 part, up to a positive factor (the shader normalises).
void NormalMatrix(const Mat4& m, float out[9], bool& mirrored)
{
    const Vec3 c0(m.m[0][0], m.m[0][1], m.m[0][2]);
    const Vec3 c1(m.m[1][0], m.m[1][1], m.m[1][2]);
    const Vec3 c2(m.m[2][0], m.m[2][1], m.m[2][2]);
    Vec3 n0 = Cross(c1, c2), n1 = Cross(c2, c0), n2 = Cross(c0, c1);
    const float det = Dot(c0, n0);
    mirrored = det < 0;
    const float sign = mirrored ? -1.0f : 1.0f;
    n0 *= sign;
    n1 *= sign;
    n2 *= sign;
    const float v[9] = {n0.x, n0.y, n0.z, n1.x, n1.y, n1.z, n2.x, n2.y, n2.z};
    std::copy(v, v + 9, out);
}
} // namespace

RenderListBuilder::RenderListBuilder(Engine& engine, std::string fontPath)
    : engine_(&engine), assets_(engine.Options().assetsDir, std::move(fontPath))
{
}

RenderListBuilder::~RenderListBuilder() = default;

void RenderListBuilder::Build(RenderList& list, const RenderListOptions& options)
{
    list.Clear();
    const InputSystem& input = engine_->Input();
    list.width = input.ScreenWidth();
    list.height = input.ScreenHeight();
    list.screenProj = Ortho(float(list.width), float(list.height));
    engine_->Rendering().Sweep();

    const Camera* camera = engine_->Rendering().MainCamera();
    list.hasCamera = camera != nullptr;
    list.background = camera ? camera->backgroundColor : DefaultBackground;
    list.viewProj = camera ? camera->ProjectionMatrix() * camera->ViewMatrix() : Mat4();
    if (camera)
        Meshes(list, *camera);

    const uint32_t flatFirst = uint32_t(list.vertices.size());
    if (camera)
    {
        frustum_ = camera->FrustumPlanes();
        Particles(list, camera->transform().Right(), camera->transform().Up());
    }
    Canvases(list);
    list.stats.uiQuads = int((list.vertices.size() - flatFirst) / 6);
    list.stats.drawCalls =
        int(list.opaque.size() + list.translucent.size() + list.shadows.size() + list.flat.size());

    if (options.debugOverlay)
        DebugOverlay(list, options);
    if (options.pausedOverlay)
        PausedOverlay(list);
    if (!options.errorOverlay.empty())
        ErrorOverlay(list, options.errorOverlay);
}

void RenderListBuilder::Meshes(RenderList& list, const Camera& camera)
{
    const Vec3 camPos = camera.transform().Position();
    const Vec3 camForward = camera.transform().Forward();
    const std::array<Plane, 6> frustum = camera.FrustumPlanes();
    const float pixelsPerUnitAtOne =
        float(list.height) * 0.5f / std::tan(camera.fieldOfView * 0.5f * Deg2Rad);

    opaque_.clear();
    translucent_.clear();
    const uint32_t shadowFirst = uint32_t(list.vertices.size());
    // The join order breaks ties in the draw order; after the sweep at the start of the build it
    // is the place in the roster.
    uint32_t next = 0;
    const uint64_t frame = engine_->Time().frameCount;
    engine_->Rendering().Renderers().ForEach(
        [&](const Renderer& member)
        {
            const Renderer* renderer = &member;
            const uint32_t order = next++;
            // Not before it has started: an object made during a frame joins the roster at once
            // but is placed by its own (or a sibling's) first hooks, so until then it stands where
            // its template left it.
            if (!renderer->Visible() || !renderer->IsStarted())
                return;
            MeshId mesh = assets_.FindMesh(renderer->Mesh());
            if (mesh < 0)
                return;
            const Mat4& model = renderer->transform().LocalToWorld();
            const RenderMesh& near = assets_.Mesh(mesh);
            const Vec3 centre = model.MultiplyPoint(near.centre);
            const float radius = near.radius * MaxScale(model);
            bool visible = true;
            for (const Plane& plane : frustum)
                visible = visible && plane.GetDistanceToPoint(centre) >= -radius;
            if (!visible)
                return;
            renderer->drawnFrame_ = frame;
            const float depth = Dot(centre - camPos, camForward);
            if (depth > radius && radius / depth * pixelsPerUnitAtOne < FarPixels)
                mesh = near.far;
            const RenderMesh& drawn = assets_.Mesh(mesh);

            const Material& mat = renderer->material();
            Item item{};
            item.mesh = mesh;
            item.morph = drawn.shapeCount > 0;
            item.texture = assets_.FindTexture(mat.mainTexture, true);
            item.depth = depth;
            item.reach = depth + radius;
            item.order = order;
            item.instance.model = model;
            NormalMatrix(model, item.instance.normal, item.mirrored);
            item.instance.color = mat.color;
            item.instance.texTransform[0] = mat.mainTextureScale.x;
            item.instance.texTransform[1] = mat.mainTextureScale.y;
            item.instance.texTransform[2] = mat.mainTextureOffset.x;
            item.instance.texTransform[3] = mat.mainTextureOffset.y;
            if (typeid(*renderer) == typeid(SkinnedMeshRenderer))
            {
                const auto weights = static_cast<const SkinnedMeshRenderer*>(renderer)->BlendShapeWeights();
                const size_t n = std::min<size_t>(weights.size(), size_t(drawn.shapeCount));
                // Overshoot is a wobble, not a request to turn the mesh inside out.
                for (size_t k = 0; k < n; ++k)
                    item.instance.weights[k] = std::clamp(weights[k] / 100.0f, -0.5f, 1.5f);
            }
            if (drawn.blobShadow > 0)
                Shadow(list, model, drawn.blobShadow);
            if (mat.color.a < 0.999f || assets_.Texture(item.texture).translucent)
                translucent_.push_back(item);
            else
                opaque_.push_back(item);
        });
    AddBatch(list, list.shadows, RenderAssets::Dot, false, true, shadowFirst);

    opaqueOrder_.clear();
    for (uint32_t i = 0; i < opaque_.size(); ++i)
        opaqueOrder_.push_back(i);
    std::sort(opaqueOrder_.begin(), opaqueOrder_.end(),
              [&](uint32_t x, uint32_t y)
              {
                  const Item &a = opaque_[x], &b = opaque_[y];
                  if (a.morph != b.morph)
                      return a.morph < b.morph;
                  if (a.mesh != b.mesh)
                      return a.mesh < b.mesh;
                  if (a.texture != b.texture)
                      return a.texture < b.texture;
                  if (a.mirrored != b.mirrored)
                      return a.mirrored < b.mirrored;
                  return a.reach != b.reach ? a.reach < b.reach : a.order < b.order;
              });
    NearGroupsFirst();
    translucentOrder_.clear();
    for (uint32_t i = 0; i < translucent_.size(); ++i)
        translucentOrder_.push_back(i);
    std::sort(translucentOrder_.begin(), translucentOrder_.end(),
              [&](uint32_t x, uint32_t y)
              {
                  const Item &a = translucent_[x], &b = translucent_[y];
                  return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
              });
    EmitDraws(list, opaque_, opaqueOrder_, list.opaque);
    EmitDraws(list, translucent_, translucentOrder_, list.translucent);
}

// The opaque draws front to back, so that the depth test turns away the hidden pixels of what
// lies behind before they are shaded. Near and far go by the far side of each mesh's bounding
// sphere, within a group (one mesh, texture and handedness) and between groups, a group going by
// its farthest: so the ground, and the group it shares, draw after all that stands on it.
void RenderListBuilder::NearGroupsFirst()
{
    opaqueGroups_.clear();
    for (uint32_t i = 0; i < opaqueOrder_.size();)
    {
        const Item& d = opaque_[opaqueOrder_[i]];
        Group group{i, i + 1, d.reach};
        for (; group.end < opaqueOrder_.size(); ++group.end)
        {
            const Item& e = opaque_[opaqueOrder_[group.end]];
            if (e.mesh != d.mesh || e.texture != d.texture || e.mirrored != d.mirrored)
                break;
            group.reach = std::max(group.reach, e.reach);
        }
        opaqueGroups_.push_back(group);
        i = group.end;
    }
    std::sort(opaqueGroups_.begin(), opaqueGroups_.end(),
              [](const Group& a, const Group& b)
              { return a.reach != b.reach ? a.reach < b.reach : a.begin < b.begin; });
    groupedOrder_.clear();
    for (const Group& group : opaqueGroups_)
        groupedOrder_.insert(groupedOrder_.end(), opaqueOrder_.begin() + group.begin,
                             opaqueOrder_.begin() + group.end);
    opaqueOrder_.swap(groupedOrder_);
}

// Runs of one mesh, one texture and one handedness become one instanced draw.
void RenderListBuilder::EmitDraws(RenderList& list, const std::vector<Item>& items,
                                  std::vector<uint32_t>& sorted, std::vector<MeshDraw>& out)
{
    for (size_t i = 0; i < sorted.size();)
    {
        const Item& d = items[sorted[i]];
        size_t j = i + 1;
        while (j < sorted.size())
        {
            const Item& e = items[sorted[j]];
            if (e.mesh != d.mesh || e.texture != d.texture || e.mirrored != d.mirrored)
                break;
            ++j;
        }
        MeshDraw draw;
        draw.mesh = d.mesh;
        draw.texture = d.texture;
        draw.morph = d.morph;
        draw.mirrored = d.mirrored;
        draw.firstInstance = uint32_t(list.instances.size());
        draw.instanceCount = uint32_t(j - i);
        for (size_t k = i; k < j; ++k)
            list.instances.push_back(items[sorted[k]].instance);
        out.push_back(draw);
        list.stats.meshes += int(j - i);
        list.stats.triangles += long(assets_.Mesh(d.mesh).triangles) * long(j - i);
        i = j;
    }
}

// A blob shadow on whatever lies below: the nearest collider under the object (its own, which
// the ray starts inside, does not count), else the ground plane y = 0. It shrinks and fades as
// the object rises.
void RenderListBuilder::Shadow(RenderList& list, const Mat4& model, float radius)
{
    const Vec3 p = model.GetTranslation();
    float ground = 0;
    if (auto hit = engine_->Physics().Raycast(p + Vec3(0, 0.25f, 0), Vec3::Down(), 100.0f))
        ground = hit->point.y;
    else if (p.y < -0.01f)
        return;
    const float height = std::max(0.0f, p.y - ground);
    const float fade = 1.0f - Clamp01(height / 4.0f);
    if (fade <= 0)
        return;
    const float scale = std::max(Vec3(model.m[0][0], model.m[0][1], model.m[0][2]).Length(),
                                 Vec3(model.m[2][0], model.m[2][1], model.m[2][2]).Length());
    const Vec3 c(p.x, ground + 0.015f, p.z);
    const float q = radius * scale * (0.7f + 0.3f * fade);
    Quad(list.vertices, {c + Vec3(-q, 0, -q), c + Vec3(-q, 0, q), c + Vec3(q, 0, q), c + Vec3(q, 0, -q)},
         Vec2(0, 0), Vec2(1, 1), Color(0.1f, 0.12f, 0.22f, 0.4f * fade));
}

// ---------------------------------------------------------------------------------------------
// 3. Particles, canvases and joysticks

void RenderListBuilder::Particles(RenderList& list, Vec3 camRight, Vec3 camUp)
{
    engine_->Rendering().ParticleSystems().ForEach(
        [&](const ParticleSystem& member)
        {
            const ParticleSystem* system = &member;
            if (!system->IsStarted())
                return;
            const uint32_t first = uint32_t(list.vertices.size());
            if (system->look == ParticleLook::Flake)
            {
                // A scrap turned in the view by its angle; flipping over narrows it to an edge and
                // back. Its sides darken as it turns away, so a flip reads as one.
                const float aspect = system->flakeAspect;
                for (const Particle& p : system->Particles())
                {
                    const float c = std::cos(p.angle), s = std::sin(p.angle), f = std::cos(p.flip);
                    const Vec3 along =
                        (camRight * c + camUp * s) * (p.size * 0.5f * std::max(0.12f, std::abs(f)));
                    const Vec3 across = (camUp * c - camRight * s) * (p.size * 0.5f * aspect);
                    const float shade = 0.7f + 0.3f * std::abs(f);
                    const Color col(p.color.r * shade, p.color.g * shade, p.color.b * shade, p.color.a);
                    Quad(list.vertices,
                         {p.position - along - across, p.position - along + across,
                          p.position + along + across, p.position + along - across},
                         Vec2(0, 0), Vec2(1, 1), col);
                }
                AddBatch(list, list.flat, RenderAssets::White, false, true, first);
            }
            else
            {
                for (const Particle& p : system->Particles())
                {
                    const Vec3 rx = camRight * (p.size * 0.5f), uy = camUp * (p.size * 0.5f);
                    Quad(list.vertices,
                         {p.position - rx - uy, p.position - rx + uy, p.position + rx + uy,
                          p.position + rx - uy},
                         Vec2(0, 0), Vec2(1, 1), p.color);
                }
                AddBatch(list, list.flat, RenderAssets::Dot, false, true, first);
            }
        });
}

void RenderListBuilder::Glyphs(std::vector<FlatVertex>& out, Vec3 o, Vec3 ax, Vec3 ay, Color color)
{
    for (const TextQuad& q : glyphs_)
    {
        auto at = [&](float x, float y) { return o + ax * x + ay * y; };
        Quad(out, {at(q.min.x, q.min.y), at(q.min.x, q.max.y), at(q.max.x, q.max.y), at(q.max.x, q.min.y)},
             Vec2(q.uvMin.x, q.uvMax.y), Vec2(q.uvMax.x, q.uvMin.y), color);
    }
}

// World-space canvases first, seen through the camera (none without one), then screen-space ones
// on top, then the joysticks.
void RenderListBuilder::Canvases(RenderList& list)
{
    engine_->UI().BuildDrawList(uiItems_);
    for (int pass = 0; pass < 2; ++pass)
    {
        const bool worldPass = pass == 0;
        if (worldPass && !list.hasCamera)
            continue;
        for (const UIDrawItem& item : uiItems_)
        {
            const bool world = item.canvas && item.canvas->renderMode == CanvasRenderMode::WorldSpace;
            if (world != worldPass || item.color.a <= 0.001f)
                continue;
            const uint32_t first = uint32_t(uiVertices_.size());
            if (typeid(*item.graphic) == typeid(Image))
            {
                const auto* image = static_cast<const Image*>(item.graphic);
                const TextureId t = assets_.FindTexture(image->sprite, false);
                // Pictures are stored top row first: v = 0 is their top edge.
                Quad(uiVertices_, item.corners, Vec2(0, 1), Vec2(1, 0), item.color);
                AddUIRun(list, t, false, world, first);
            }
            else if (typeid(*item.graphic) == typeid(Text))
            {
                const auto* text = static_cast<const Text*>(item.graphic);
                const RenderFont& font = assets_.Font(text->font);
                if (!font.atlas)
                    continue;
                const auto* rect = text->GetComponent<RectTransform>();
                if (!rect)
                    continue;
                const Vec2 size = rect->Size();
                if (size.x <= 0 || size.y <= 0)
                    continue;
                glyphs_.clear();
                font.atlas->Layout(text->text, text->fontSize, text->alignment, size, glyphs_);
                const Vec3 o = item.corners[0];
                Glyphs(uiVertices_, o, (item.corners[3] - o) / size.x, (item.corners[1] - o) / size.y,
                       item.color);
                AddUIRun(list, font.texture, true, world, first);
            }
        }
        if (!worldPass)
            Joysticks(list);
        FlushUI(list);
    }
}

bool RenderListBuilder::AddUIRun(const RenderList& list, TextureId texture, bool distanceField, bool world,
                                 uint32_t first)
{
    const uint32_t end = uint32_t(uiVertices_.size());
    if (end <= first)
        return false;
    if (world)
    {
        // Out of view when every vertex lies outside one plane. Glyphs may spill out of their
        // text's rectangle, so it is the vertices that count, not the rectangle.
        for (const Plane& plane : frustum_)
        {
            bool outside = true;
            for (uint32_t v = first; v < end && outside; ++v)
            {
                const FlatVertex& f = uiVertices_[v];
                outside = plane.GetDistanceToPoint(Vec3(f.x, f.y, f.z)) < 0;
            }
            if (outside)
            {
                uiVertices_.resize(first);
                return false;
            }
        }
    }

    // Its rectangle on screen, a pixel wider each way for the edges' soft pixels; a vertex
    // behind the eye makes it cover everything.
    constexpr float Huge = 1e30f;
    float x0 = Huge, y0 = Huge, x1 = -Huge, y1 = -Huge;
    const Mat4& m = list.viewProj;
    for (uint32_t v = first; v < end; ++v)
    {
        const FlatVertex& f = uiVertices_[v];
        float x = f.x, y = f.y;
        if (world)
        {
            const float w = m.m[0][3] * f.x + m.m[1][3] * f.y + m.m[2][3] * f.z + m.m[3][3];
            if (!(w > 1e-6f))
            {
                x0 = y0 = -Huge;
                x1 = y1 = Huge;
                break;
            }
            x = ((m.m[0][0] * f.x + m.m[1][0] * f.y + m.m[2][0] * f.z + m.m[3][0]) / w * 0.5f + 0.5f) *
                float(list.width);
            y = ((m.m[0][1] * f.x + m.m[1][1] * f.y + m.m[2][1] * f.z + m.m[3][1]) / w * 0.5f + 0.5f) *
                float(list.height);
        }
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    const UIRun run{texture, distanceField, world, first, end - first, x0 - 1, y0 - 1, x1 + 1, y1 + 1, -1};
    auto overlaps = [&](float ax0, float ay0, float ax1, float ay1)
    { return ax0 < run.x1 && run.x0 < ax1 && ay0 < run.y1 && run.y0 < ay1; };

    // Back through the batches gathered so far, to the latest one that draws the same way,
    // unless something drawn after it lies under this run.
    const int32_t index = int32_t(uiRuns_.size());
    uiRuns_.push_back(run);
    for (size_t b = uiBatches_.size(); b-- > 0;)
    {
        UIBatch& batch = uiBatches_[b];
        const UIRun& head = uiRuns_[size_t(batch.head)];
        if (head.texture == texture && head.distanceField == distanceField && head.world == world)
        {
            uiRuns_[size_t(batch.tail)].next = index;
            batch.tail = index;
            batch.x0 = std::min(batch.x0, run.x0);
            batch.y0 = std::min(batch.y0, run.y0);
            batch.x1 = std::max(batch.x1, run.x1);
            batch.y1 = std::max(batch.y1, run.y1);
            return true;
        }
        if (!overlaps(batch.x0, batch.y0, batch.x1, batch.y1))
            continue;
        bool covered = false;
        for (int32_t r = batch.head; r >= 0 && !covered; r = uiRuns_[size_t(r)].next)
        {
            const UIRun& other = uiRuns_[size_t(r)];
            covered = overlaps(other.x0, other.y0, other.x1, other.y1);
        }
        if (covered)
            break;
    }
    uiBatches_.push_back({index, index, run.x0, run.y0, run.x1, run.y1});
    return true;
}

void RenderListBuilder::FlushUI(RenderList& list)
{
    for (const UIBatch& batch : uiBatches_)
    {
        const uint32_t first = uint32_t(list.vertices.size());
        const UIRun& head = uiRuns_[size_t(batch.head)];
        for (int32_t r = batch.head; r >= 0; r = uiRuns_[size_t(r)].next)
        {
            const UIRun& run = uiRuns_[size_t(r)];
            list.vertices.insert(list.vertices.end(), uiVertices_.begin() + run.first,
                                 uiVertices_.begin() + run.first + run.count);
        }
        AddBatch(list, list.flat, head.texture, head.distanceField, head.world, first);
    }
    uiVertices_.clear();
    uiRuns_.clear();
    uiBatches_.clear();
}

// A joystick without a base image of its own gets a ring and a knob while it is held.
void RenderListBuilder::Joysticks(const RenderList& list)
{
    engine_->UI().Joysticks().ForEach(
        [&](const Joystick& member)
        {
            const Joystick* stick = &member;
            if (!stick->IsActiveAndEnabled() || !stick->Visible() || stick->background)
                return;
            const float scale = stick->CanvasScale();
            const TextureId circle = assets_.FindTexture("circle", false);
            auto disc = [&](Vec2 centre, float radius, Color color)
            {
                const uint32_t first = uint32_t(uiVertices_.size());
                const Vec3 c(centre.x, centre.y, 0);
                Quad(uiVertices_,
                     {c + Vec3(-radius, -radius, 0), c + Vec3(-radius, radius, 0),
                      c + Vec3(radius, radius, 0), c + Vec3(radius, -radius, 0)},
                     Vec2(0, 1), Vec2(1, 0), color);
                AddUIRun(list, circle, false, false, first);
            };
            const float range = stick->handleRange * scale;
            disc(stick->BasePosition(), range * 1.25f, Color(1, 1, 1, 0.3f));
            disc(stick->BasePosition() + stick->HandleOffset() * scale, range * 0.55f, Color(1, 1, 1, 0.85f));
        });
}

// ---------------------------------------------------------------------------------------------
// 4. The overlays

void RenderListBuilder::DebugOverlay(RenderList& list, const RenderListOptions& options)
{
    if (list.hasCamera)
    {
        // The walkable mesh, filled faintly and outlined, a little above the floor it lies on.
        engine_->Navigation().MeshTriangles(navTriangles_);
        const Vec3 lift(0, 0.03f, 0);
        const Color fill(0.1f, 0.55f, 1.0f, 0.15f), edge(0.2f, 0.9f, 1.0f, 0.9f);
        uint32_t first = uint32_t(list.vertices.size());
        for (size_t i = 0; i + 2 < navTriangles_.size(); i += 3)
            for (size_t k = 0; k < 3; ++k)
            {
                const Vec3 p = navTriangles_[i + k] + lift;
                list.vertices.push_back({p.x, p.y, p.z, 0.5f, 0.5f, fill.r, fill.g, fill.b, fill.a});
            }
        AddBatch(list, list.overlay, RenderAssets::White, false, true, first, false, true);
        first = uint32_t(list.vertices.size());
        for (size_t i = 0; i + 2 < navTriangles_.size(); i += 3)
            for (size_t k = 0; k < 3; ++k)
                Line(list.vertices, navTriangles_[i + k] + lift, navTriangles_[i + (k + 1) % 3] + lift, edge);

        // Colliders: solid ones green, triggers yellow; boxes as they turn, other shapes by their
        // world bounds.
        engine_->Physics().GetColliders(colliders_);
        for (const Collider* collider : colliders_)
        {
            const Color color = collider->IsTrigger() ? Color(1, 0.9f, 0.1f, 1) : Color(0.2f, 1, 0.3f, 1);
            std::array<Vec3, 8> k;
            if (typeid(*collider) == typeid(BoxCollider))
            {
                const auto* box = static_cast<const BoxCollider*>(collider);
                const Mat4& m = box->transform().LocalToWorld();
                for (int i = 0; i < 8; ++i)
                    k[size_t(i)] =
                        m.MultiplyPoint(box->Center() + Scale(Vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f,
                                                                   i & 4 ? 0.5f : -0.5f),
                                                              box->Size()));
            }
            else
            {
                const Bounds b = collider->Bounds();
                for (int i = 0; i < 8; ++i)
                    k[size_t(i)] =
                        Vec3(i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z);
            }
            Box(list.vertices, k, color);
        }
        AddBatch(list, list.overlay, RenderAssets::White, false, true, first, true, true);
    }

    // The figures, top left, on a dark plate.
    const RenderFont& font = assets_.Font("");
    if (!font.atlas)
        return;
    const Scene& scene = engine_->GetScene();
    const NavigationSystem& nav = engine_->Navigation();
    // The frame's duration as the game ran it, smoothed so the figure can be read.
    const double frameMs = engine_->Time().deltaTime * 1000.0;
    frameMs_ = frameMs_ > 0 ? frameMs_ * 0.9 + frameMs * 0.1 : frameMs;
    char text[512];
    std::snprintf(text, sizeof text,
                  "frame %.1f ms  draw %.1f ms\nobjects %zu  active %zu\nmeshes %d  calls %d  tris %ld\n"
                  "colliders %zu  agents %d\nnavmesh %d polys",
                  frameMs_, options.drawMs, scene.ObjectCount(), scene.ActiveObjectCount(), list.stats.meshes,
                  list.stats.drawCalls, list.stats.triangles, engine_->Physics().ColliderCount(),
                  nav.CrowdAgentCount(), nav.MeshInfo().polygons);
    const float h = float(list.height);
    const float size = std::max(14.0f, h / 50.0f);
    const Vec2 box(size * 17, size * 6.6f);
    const Vec3 o(8, h - 8 - box.y, 0);
    uint32_t first = uint32_t(list.vertices.size());
    Quad(list.vertices, {o, o + Vec3(0, box.y, 0), o + Vec3(box.x, box.y, 0), o + Vec3(box.x, 0, 0)},
         Vec2(0, 0), Vec2(1, 1), Color(0, 0, 0, 0.6f));
    AddBatch(list, list.overlay, RenderAssets::White, false, false, first);
    first = uint32_t(list.vertices.size());
    glyphs_.clear();
    font.atlas->Layout(text, size, TextAnchor::UpperLeft, Vec2(box.x, box.y - size * 0.3f), glyphs_);
    Glyphs(list.vertices, o + Vec3(size * 0.4f, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Color(1, 1, 1, 1));
    AddBatch(list, list.overlay, font.texture, true, false, first);
}

void RenderListBuilder::PausedOverlay(RenderList& list)
{
    const float fw = float(list.width), fh = float(list.height);
    uint32_t first = uint32_t(list.vertices.size());
    Quad(list.vertices, {Vec3(0, 0, 0), Vec3(0, fh, 0), Vec3(fw, fh, 0), Vec3(fw, 0, 0)}, Vec2(0, 0),
         Vec2(1, 1), Color(0.05f, 0.07f, 0.15f, 0.45f));
    AddBatch(list, list.overlay, RenderAssets::White, false, false, first);
    const RenderFont& font = assets_.Font("");
    if (!font.atlas)
        return;
    // Sized to the screen's shorter side, like the UI.
    const float size = std::min(fw, fh) * 0.13f;
    const Vec2 box(fw, size * 1.6f);
    first = uint32_t(list.vertices.size());
    glyphs_.clear();
    font.atlas->Layout("Paused", size, TextAnchor::MiddleCenter, box, glyphs_);
    Glyphs(list.vertices, Vec3(0, (fh - box.y) * 0.5f, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Color(1, 1, 1, 1));
    AddBatch(list, list.overlay, font.texture, true, false, first);
}

void RenderListBuilder::ErrorOverlay(RenderList& list, std::string_view message)
{
    const float fw = float(list.width), fh = float(list.height);
    auto rect = [&](Vec3 o, Vec2 size, Color color)
    {
        const uint32_t first = uint32_t(list.vertices.size());
        Quad(list.vertices, {o, o + Vec3(0, size.y, 0), o + Vec3(size.x, size.y, 0), o + Vec3(size.x, 0, 0)},
             Vec2(0, 0), Vec2(1, 1), color);
        AddBatch(list, list.overlay, RenderAssets::White, false, false, first);
    };
    // Whatever scene stands behind is not the one asked for: it is all but hidden.
    rect(Vec3(0, 0, 0), Vec2(fw, fh), Color(0.04f, 0.05f, 0.1f, 0.97f));

    const RenderFont& font = assets_.Font("");
    // Sized to the screen's shorter side, like the UI; the panel keeps a margin on every side
    // and grows with the message.
    const float size = std::min(fw, fh) * 0.036f, title = size * 1.5f, footer = size * 0.9f;
    const float margin = std::min(fw, fh) * 0.06f, pad = size * 1.2f, bar = size * 0.4f;
    const float width = fw - 2 * margin - 2 * pad;
    auto lay = [&](std::string_view text, float em, float boxHeight)
    {
        glyphs_.clear();
        if (font.atlas)
            font.atlas->Layout(text, em, TextAnchor::UpperLeft, Vec2(width, boxHeight), glyphs_);
    };
    // The message's height: how far below the top of a tall box its last line reaches.
    const float tall = fh * 4;
    lay(message, size, tall);
    float lowest = tall;
    for (const TextQuad& q : glyphs_)
        lowest = std::min(lowest, q.min.y);
    const float body = tall - lowest + size * 0.3f;
    const float inner = title * 1.3f + size * 0.8f + body + size * 1.2f + footer * 1.3f;
    const Vec2 panel(fw - 2 * margin, std::min(fh - 2 * margin, inner + 2 * pad + bar));
    const Vec3 o(margin, (fh - panel.y) * 0.5f, 0);
    rect(o, panel, Color(0.16f, 0.12f, 0.16f, 1));
    rect(o + Vec3(0, panel.y - bar, 0), Vec2(panel.x, bar), Color(0.95f, 0.4f, 0.3f, 1));
    if (!font.atlas)
        return;

    const uint32_t first = uint32_t(list.vertices.size());
    // `top` is the distance of the text's box from the top of the panel.
    auto text = [&](std::string_view line, float em, float top, float boxHeight, Color color)
    {
        lay(line, em, boxHeight);
        Glyphs(list.vertices, o + Vec3(pad, panel.y - bar - pad - top - boxHeight, 0), Vec3(1, 0, 0),
               Vec3(0, 1, 0), color);
    };
    text("Loading failed", title, 0, title * 1.3f, Color(1, 0.62f, 0.5f, 1));
    text(message, size, title * 1.3f + size * 0.8f, body, Color(0.96f, 0.95f, 0.93f, 1));
    text("Close the window to quit.", footer, inner - footer * 1.3f, footer * 1.3f,
         Color(0.7f, 0.68f, 0.72f, 1));
    AddBatch(list, list.overlay, font.texture, true, false, first);
}
} // namespace platform
