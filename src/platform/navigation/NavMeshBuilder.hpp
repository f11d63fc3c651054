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
    std::string error; // set when no mesh could be made from a non-empty input
};

BuildOutput Build(const BuildInput& input, const NavMeshSettings& settings);
} // namespace navmesh
} // namespace platform
