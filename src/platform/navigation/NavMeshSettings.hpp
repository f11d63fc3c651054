// How the walkable mesh is built and how the crowd is sized. The defaults suit a park of about
// 60 × 60 m walked by characters of radius 0.4 m: such a park builds in a few milliseconds.
#pragma once

#include "common/Math.hpp"

#include <cstdint>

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

// How carefully an agent steers around the others and the walls (Detour's adaptive velocity
// sampling; Detour's own default takes 75 samples). Per agent and update, with 500 agents
// criss-crossing a 60 × 60 m park (bench/NavigationBench.cpp, on a shared machine): None
// 2.5 µs, Low 3.8–4.2 µs, Medium 4.4–4.7 µs, High 5.3–5.9 µs. Low is the default: it keeps those
// 500 agents at about 2 ms an update. Give Medium or High to the few agents whose steering
// shows, None to crowds that may jostle.
enum class AvoidanceQuality : uint8_t
{
    None,   // no sampling: agents only push each other apart when they overlap
    Low,    // 11 samples
    Medium, // 22 samples
    High,   // 45 samples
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
    // The most careful avoidance any agent of the crowd gets, whatever it asks for: a park whose
    // crowd only jostles in queues can spare every agent the sampling (None), the crowd's
    // largest cost with a thousand walking agents.
    AvoidanceQuality avoidanceLimit = AvoidanceQuality::High;
    // How far round an agent (in its radii) the crowd looks for neighbours and walls to avoid,
    // to keep apart from and to collide with. Detour's demo uses 12 radii; 6 (2.4 m for a
    // visitor) costs a sixth less with 500 agents, as fewer neighbours are found and scored,
    // and still gives an agent most of a second to steer round one standing in its way. A
    // crowd without avoidance sampling only keeps apart and collides: 3 radii still see every
    // agent it can touch within a frame, and search a quarter of the neighbour grid's cells.
    float neighbourRange = 6;
    // Seconds an agent stands arrived (or without a destination) before it leaves the crowd
    // until it is sent on, warped, moved or disabled: Detour spends nothing on it meanwhile, but
    // the others no longer steer round it or push it. A park whose agents mostly stand in queues
    // keeps the crowd to those walking; 0 keeps every agent in the crowd.
    float parkAfter = 0;
};
} // namespace platform
