// How the walkable mesh is built and how the crowd is sized. The defaults suit a park of about
// 60 × 60 m walked by characters of radius 0.4 m: such a park builds in a few milliseconds.
#pragma once

#include "common/Math.hpp"

namespace platform
{
// How the walkable cells are grouped into the regions that become polygons.
enum class NavMeshPartition
{
    // Regions grown from the middle of open floor: few, roundish polygons, the best paths and
    // crowd. About a third of a large floor's build time.
    Watershed,
    // Regions swept row by row: several times cheaper, but long thin polygons and a few more of
    // them.
    Monotone,
};

struct NavMeshSettings
{
    // Horizontal size of a voxel (m). Edges follow the colliders to within about one cell; the
    // build time grows with the inverse square.
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    // The mesh is where an agent of this radius can stand: it keeps this far from the floor's
    // edges and from obstacles. Agents of any radius walk on it.
    float agentRadius = 0.4f;
    // Floor with less headroom than this under something walkable is left out.
    float agentHeight = 1.8f;
    float maxSlope = 45;        // degrees
    float maxClimb = 0.4f;      // highest step between neighbouring floor cells (m)
    float minRegionArea = 2.5f; // m²: islands of floor smaller than this are dropped
    float maxEdgeLength = 12;   // m: longer border edges are split
    NavMeshPartition partition = NavMeshPartition::Watershed;
    // Whether the mesh carries heights sampled from the voxels inside each polygon. Without it
    // the polygons' corners give the heights: exact on flat and evenly sloped floors, but a step
    // within the climb that shares a polygon with the floor around it reads at the floor's
    // height. A floor all at one height gains nothing from it and is built without (a tenth of
    // a large park's build).
    bool detailMesh = true;

    // Side of a square tile (m). A floor that fits in one tile builds as one piece; a larger
    // one is cut into tiles built independently, on `buildThreads` threads, and joined along
    // their edges. 64 m holds every level in one tile; a park far larger builds faster in tiles
    // of 20-40 m, which spread better over the threads.
    float tileSize = 64;
    // Threads that build tiles, the calling one included: 0 or 1 builds them one after the
    // other on the caller (for platforms without threads). The mesh is the same for any count.
    int buildThreads = 4;

    // Half size of the box searched for the mesh point nearest to an agent that joins or warps
    // and to a destination (x, y, z in metres).
    Vec3 searchExtents{2, 2, 2};
    // Crowd capacity when the crowd is made; it doubles (once, rarely) when agents overflow it.
    int maxAgents = 512;
    // The crowd's neighbour grid and its own recovery search are sized from this radius.
    float maxAgentRadius = 1.0f;
};
} // namespace platform
