// The headless step of drawing a frame: from the render world's rosters, the main camera and the
// UI, it decides everything the GL step then only uploads and draws (RenderList.hpp). No GL here,
// so tests build a list and check it without a display.
//
// Build, in passes:
//   1. the view: the main camera's matrices and background colour (a default sky when there is
//      no camera: the UI still draws);
//   2. meshes, from every visible renderer on the roster, with its procedural mesh, material
//      colour, texture and up to four blend-shape weights:
//        - culled: a mesh whose bounding sphere lies outside a plane of the view is left out;
//        - far meshes: a mesh less than about 24 pixels across on screen is drawn in its far
//          version;
//        - shadows: a mesh that casts a blob shadow gets a soft dark disc on the nearest collider
//          below it (its own, which the ray starts inside, does not count), else on the ground
//          plane y = 0, shrinking and fading as it rises (none 4 m up, nor below the ground);
//        - order: opaque meshes grouped by mesh, texture and handedness, so that each group is
//          one instanced draw (blend-shape weights are per instance), near to far by the far side
//          of their bounding spheres, within a group and between groups (a group going by its
//          farthest), so that the depth test spares the hidden fill; translucent ones (material
//          alpha below 1, or a texture with clear pixels) far to near, runs of one mesh, texture
//          and handedness drawn as one; ties in the order the renderers joined the roster;
//   3. particles facing the camera, as soft dots or as flat paper flakes (ParticleLook);
//   4. the UI draw list: world-space canvases (depth-tested in the scene) and then screen-space
//      ones, in the UI facility's draw order: images (a plain rectangle, or a sprite) and texts
//      (the distance-field atlas of the Text's font), each with its colour and its canvas
//      groups' alpha; then a ring and a knob for every held joystick without a base image:
//        - culled: a world-space element wholly outside a plane of the view is left out;
//        - batched: an element joins the latest batch of its texture when nothing drawn since
//          that batch covers the element's rectangle on screen, so that what lies over what is
//          as the draw order has it, and only elements that do not touch change places;
//   5. the overlays when asked: the debug overlay (the navigation mesh, every collider as a wire
//      box, triggers yellow, and the figures top left), then the paused overlay, then the panel
//      of a scene load that failed in play.
//
// Performance rule: a steady frame allocates nothing (the list and the scratch tables keep their
// capacity); only a mesh, texture or font seen for the first time costs its building.
#pragma once

#include "common/Math.hpp"
#include "platform/render/CameraGeometry.hpp"
#include "platform/render/RenderAssets.hpp"
#include "platform/render/RenderList.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
class Camera;
class Collider;
class Engine;
struct TextQuad;
struct UIDrawItem;

struct RenderListOptions
{
    bool debugOverlay = false;
    bool pausedOverlay = false;
    // The message of a failed scene load, drawn over everything; empty for none.
    std::string_view errorOverlay;
    // Milliseconds the last frames took to draw, for the debug overlay's figures.
    double drawMs = 0;
};

class RenderListBuilder
{
public:
    // `fontPath` empty: the default font is DejaVu Sans Bold.
    explicit RenderListBuilder(Engine& engine, std::string fontPath = {});
    ~RenderListBuilder();
    RenderListBuilder(const RenderListBuilder&) = delete;
    RenderListBuilder& operator=(const RenderListBuilder&) = delete;

    RenderAssets& Assets() { return assets_; }
    const RenderAssets& Assets() const { return assets_; }

    // Replaces `list` with this frame, for a screen of the input facility's size.
    void Build(RenderList& list, const RenderListOptions& options = {});

private:
    // A renderer that passed culling, before it is sorted into draws.
    struct Item
    {
        MeshId mesh;
        TextureId texture;
        bool morph;
        bool mirrored;
        float depth;
        float reach;    // the depth of its bounding sphere's far side
        uint32_t order; // its place on the roster
        MeshInstance instance;
    };

    void Meshes(RenderList& list, const Camera& camera);
    // Reorders opaqueOrder_, sorted into groups of one draw each, by group.
    void NearGroupsFirst();
    void Shadow(RenderList& list, const Mat4& model, float radius);
    // Sorts `items` into `out`'s runs, appending their instances.
    void EmitDraws(RenderList& list, const std::vector<Item>& items, std::vector<uint32_t>& sorted,
                   std::vector<MeshDraw>& out);
    void Particles(RenderList& list, Vec3 right, Vec3 up);
    void Canvases(RenderList& list);
    void Joysticks(const RenderList& list);

    // An element of the UI waiting to be batched: its vertices in uiVertices_, how it draws and
    // the rectangle it covers on screen, in pixels.
    struct UIRun
    {
        TextureId texture;
        bool distanceField, world;
        uint32_t first, count;
        float x0, y0, x1, y1;
        int32_t next; // the next run of its batch, -1 for none
    };
    struct UIBatch
    {
        int32_t head, tail; // its runs
        float x0, y0, x1, y1;
    };
    // The UI's vertices from `first` on in uiVertices_ become one element; false when it is
    // culled (and its vertices are gone).
    bool AddUIRun(const RenderList& list, TextureId texture, bool distanceField, bool world, uint32_t first);
    // Appends the batches gathered since the last call to the list's flat batches.
    void FlushUI(RenderList& list);

    void DebugOverlay(RenderList& list, const RenderListOptions& options);
    void PausedOverlay(RenderList& list);
    void ErrorOverlay(RenderList& list, std::string_view message);
    // Laid-out text as quads in a rectangle from `origin` along `ax` and `ay` (per layout unit).
    void Glyphs(std::vector<FlatVertex>& out, Vec3 origin, Vec3 ax, Vec3 ay, Color color);

    Engine* engine_;
    RenderAssets assets_;
    std::vector<Item> opaque_, translucent_;
    std::vector<uint32_t> opaqueOrder_, translucentOrder_, groupedOrder_;
    // A run of opaqueOrder_ that becomes one draw.
    struct Group
    {
        uint32_t begin, end;
        float reach;
    };
    std::vector<Group> opaqueGroups_;
    std::vector<UIDrawItem> uiItems_;
    std::array<Plane, 6> frustum_{}; // the main camera's, for world-space canvases
    std::vector<FlatVertex> uiVertices_;
    std::vector<UIRun> uiRuns_;
    std::vector<UIBatch> uiBatches_;
    std::vector<TextQuad> glyphs_;
    std::vector<Vec3> navTriangles_;
    std::vector<const Collider*> colliders_;
    double frameMs_ = 0; // smoothed, for the debug overlay
};
} // namespace platform
