// One frame to draw, as plain data: what the headless step (RenderListBuilder.hpp) decided and
// the GL step (GLDraw.hpp) draws. Meshes and textures are ids into RenderAssets; nothing points
// into the scene, so a list stays valid whatever happens to the components it was built from.
//
// The GL step draws it in this order:
//   1. the whole target cleared to `background`;
//   2. with a camera, `opaque` mesh draws, then the `shadows` batches, then the `translucent`
//      mesh draws (far to near);
//   3. the `flat` batches: particles and world-space canvases, depth-tested against the scene,
//      then screen-space canvases and the joysticks' rings and knobs on top;
//   4. the `overlay` batches: the debug overlay, then the paused overlay, then a failed load's panel.
// Flat batches blend and write no depth; world ones are seen through `viewProj`, screen ones
// through `screenProj` (pixels from the bottom-left corner).
#pragma once

#include "common/Math.hpp"
#include "platform/render/RenderAssets.hpp"

#include <cstdint>
#include <vector>

namespace platform
{
// What a mesh draw needs of each object, laid out as the GL step's per-instance inputs.
struct MeshInstance
{
    Mat4 model;
    float normal[9]; // the inverse transpose of the model's 3x3 part, up to a positive factor
    Color color;
    float texTransform[4];              // uv * xy + zw
    float weights[MaxBlendShapes] = {}; // of the mesh's blend shapes, 1 for a shape fully applied
};
static_assert(sizeof(MeshInstance) == 37 * sizeof(float), "MeshInstance is read as 37 packed floats");

// One draw call: a run of objects of one mesh, texture and handedness, drawn instanced.
struct MeshDraw
{
    MeshId mesh = -1;
    TextureId texture = RenderAssets::White;
    bool morph = false;    // the mesh has blend shapes: its instances' weights deform it
    bool mirrored = false; // a negative scale turned its faces inside out
    uint32_t firstInstance = 0, instanceCount = 0;
};

struct FlatVertex
{
    float x, y, z, u, v, r, g, b, a;
};

// A run of flat vertices drawn in one call.
struct FlatBatch
{
    TextureId texture = RenderAssets::White;
    bool distanceField = false; // the texture is a font's: the alpha comes from the distance
    bool world = false;         // seen through the camera, else through the screen
    bool lines = false;         // pairs of vertices, else triangles
    bool onTop = false;         // a world batch drawn over everything (the debug overlay)
    uint32_t first = 0, count = 0;
};

struct RenderStats
{
    int drawCalls = 0; // of the scene and the UI; the overlays' are not counted
    int meshes = 0;    // mesh renderers drawn
    long triangles = 0;
    int uiQuads = 0; // in the flat batches: particles, canvases and joysticks
};

struct RenderList
{
    int width = 0, height = 0; // pixels
    bool hasCamera = false;
    Color background;
    Mat4 viewProj;
    Mat4 screenProj;

    std::vector<MeshInstance> instances;
    std::vector<MeshDraw> opaque, translucent;
    std::vector<FlatVertex> vertices;
    std::vector<FlatBatch> shadows, flat, overlay;
    RenderStats stats;

    // Empties it and keeps the capacity, so a steady frame allocates nothing.
    void Clear()
    {
        hasCamera = false;
        instances.clear();
        opaque.clear();
        translucent.clear();
        vertices.clear();
        shadows.clear();
        flat.clear();
        overlay.clear();
        stats = {};
    }
};
} // namespace platform
