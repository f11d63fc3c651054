// The walkable mesh of the running scene and the crowd that walks the agents over it.
//
// Lifecycle: SceneReady builds the mesh from the new scene's colliders (walkable ones are floor,
// obstacles are cut out; see NavMeshBuilder.hpp) before any of its hooks run, so its agents join
// as they are enabled. SceneUnloaded frees the mesh and the crowd; agents that survive the load
// lose their paths and join the next scene's mesh. Scenes built in code call Rebuild().
//
// Advance (frame step 7, before the animators) is the crowd's update, a pipeline of passes over
// the registered agents; it allocates nothing once the crowd is made:
//   1. agents moved by other code follow their objects; changed settings reach the crowd
//   2. Detour: path requests, steering, avoidance, integration, collisions between agents
//   3. positions, rotations, velocities and path states back to the agents and their objects
#pragma once

#include "common/Math.hpp"
#include "common/Roster.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/navigation/NavMeshAgent.hpp"
#include "platform/navigation/NavMeshSettings.hpp"

#include <vector>

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;

namespace platform
{
struct NavMeshInfo
{
    int polygons = 0;
    int vertices = 0;
    int obstacles = 0; // colliders cut out
    int tiles = 0;     // tiles with polygons in them; 1 for a floor built as one piece
    float buildMs = 0; // the last build, mesh or not
};

class NavigationSystem : public EngineSystem
{
public:
    explicit NavigationSystem(Engine& engine);
    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    // Read at the next build (the crowd's capacity also when it is next made); a scene's
    // NavMeshSurface overrides the build's fields for that scene.
    const NavMeshSettings& Settings() const { return settings_; }
    void SetSettings(const NavMeshSettings& settings);

    // Builds the mesh again from the scene as it stands (walkable and obstacle colliders that are
    // enabled on active objects) and makes a new crowd; every enabled agent joins where its
    // object stands and asks again for its destination. Logs one info line with the mesh's size
    // and build time, or an error when Recast fails. Returns whether there is a mesh.
    bool Rebuild();
    // Frees the mesh and the crowd; agents stay registered and wait for the next mesh.
    void Clear();

    bool HasMesh() const { return mesh_ != nullptr; }
    const NavMeshInfo& MeshInfo() const { return info_; }
    // The mesh point nearest to `position` within the search box, if any.
    bool SamplePosition(Vec3 position, Vec3& onMesh) const;
    // The corners of the straightened path between the mesh points nearest `from` and `to`,
    // both ends included; a path cut short ends at the mesh point nearest `to` that it reaches.
    // False, with `corners` empty, without a mesh or when either end is off it.
    bool FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
    // The mesh's surface as triangles, three corners each in order, for drawing it (the detail
    // mesh, which follows the floor's height); empty without a mesh.
    void MeshTriangles(std::vector<Vec3>& out) const;
    // Agents in the crowd, and how many it holds before it grows.
    int CrowdAgentCount() const { return crowdCount_; }
    int CrowdCapacity() const { return crowdCapacity_; }

    void Advance(float dt) override;
    void SceneUnloaded() override;
    void SceneReady() override;

private:
    friend class NavMeshAgent;

    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    bool MakeCrowd(int capacity, float maxAgentRadius, AvoidanceQuality avoidanceLimit);
    void FreeCrowd();
    // Puts an enabled agent into the crowd at the mesh point nearest its object.
    void Join(NavMeshAgent& agent);
    void Leave(NavMeshAgent& agent);
    // Out of the crowd where it stands, arrived (NavMeshSettings::parkAfter), and back in.
    void Park(NavMeshAgent& agent);
    void Unpark(NavMeshAgent& agent, bool askAgain);
    // Stood arrived, or without a destination, long enough to be parked.
    bool Settles(NavMeshAgent& agent, Vec3 velocity, float dt);
    bool RequestPath(NavMeshAgent& agent);
    void ResetPath(NavMeshAgent& agent);
    bool Warp(NavMeshAgent& agent, Vec3 position);
    bool IsPartial(const NavMeshAgent& agent) const;
    float PathDistance(const NavMeshAgent& agent) const;
    // Stalled short of its path's end by another agent standing on it (NavMeshAgent's arrival).
    bool IsHeldOff(const NavMeshAgent& agent) const;
    void TrackProgress(NavMeshAgent& agent, float dt);
    bool Snap(Vec3 position, Vec3& onMesh, unsigned int& polygon) const;
    // Snap for an obstacle's object, searching again only when the object has moved.
    bool SnapObstacle(NavMeshAgent& agent, Vec3 position, Vec3& onMesh);
    void FollowObject(NavMeshAgent& agent);
    // An obstacle agent to where its object stands, with the object's velocity.
    void FollowObstacle(NavMeshAgent& agent, float dt);
    void WriteBack(NavMeshAgent& agent, float dt);
    // Where WriteBack puts the object: as Transform::SetPosition (and SetRotation) would, through
    // the parent's inverse kept by the agent while the parent stands where it was.
    static void Place(NavMeshAgent& agent, Transform& t, Vec3 position, const Quat* rotation);

    Engine* engine_;
    NavMeshSettings settings_;
    NavMeshInfo info_;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    int crowdCapacity_ = 0;
    // The crowd's maxAgentRadius and avoidanceLimit, kept when it grows.
    float crowdRadius_ = 0;
    AvoidanceQuality crowdAvoidance_ = AvoidanceQuality::High;
    // The scene's NavMeshSettings::parkAfter and neighbourRange, read at the build.
    float parkAfter_ = 0;
    float neighbourRange_ = NavMeshSettings{}.neighbourRange;
    int crowdCount_ = 0;
    // Enabled agents, in the crowd or waiting to join.
    Roster<NavMeshAgent, &NavMeshAgent::slot_> agents_;
};
} // namespace platform
