// Building the walkable mesh: the scene's colliders turned into Recast input, and the Recast
// pipeline that turns that input into a Detour mesh. Internal to the navigation facility.
//
// Input: the upward faces of walkable colliders are the floor. Obstacles are not rasterised;
// each becomes a convex footprint (its shape seen from above, grown by the agent radius) that is
// cut out of the floor after the floor's edges were eroded, over the height range in which it
// blocks an agent. Cutting after erosion removes the floor inside a hollow obstacle as well, and
// growing the footprint keeps the agents' centres a radius away from the obstacle.
#pragma once

#include "common/Math.hpp"
#include "platform/navigation/NavMeshSettings.hpp"

#include <string>
#include <vector>

class dtNavMesh;

namespace platform
{
class Scene;

namespace navmesh
{
struct Footprint
{
    std::vector<float> xz; // convex polygon, x and z per corner
    float minY = 0;        // floor below this height is not cut
    float maxY = 0;
};

struct BuildInput
{
    std::vector<float> vertices; // x, y, z per vertex
    std::vector<int> triangles;  // three vertex indices per walkable-collider triangle
    std::vector<Footprint> obstacles;

    bool HasFloor() const { return !triangles.empty(); }
};

// `base` with the fields of the scene's NavMeshSurface, if it has one (see NavMeshSurface.hpp).
NavMeshSettings SceneSettings(const Scene& scene, const NavMeshSettings& base);

// Walkable and obstacle colliders that are enabled on active objects, including objects of a
// scene batch that has not run its hooks yet.
BuildInput Collect(const Scene& scene, const NavMeshSettings& settings);

// The convex hull of `points` (x, z pairs), counter-clockwise in the (x, z) plane.
std::vector<float> ConvexHull(const std::vector<float>& points);

struct BuildOutput
{
    dtNavMesh* mesh = nullptr; // owned by the caller: dtFreeNavMesh
    int polygons = 0;
    int vertices = 0;
    int tiles = 0;     // tiles with polygons in them
    std::string error; // set when no mesh could be made from a non-empty input
};

// A floor wider or deeper than `settings.tileSize` is built in tiles, on up to
// `settings.buildThreads` threads; the caller's thread adds them to the mesh in a fixed order.
BuildOutput Build(const BuildInput& input, const NavMeshSettings& settings);
} // namespace navmesh
} // namespace platform
