// Sections: helpers · mesh lifecycle · crowd lifecycle · agents joining and leaving · paths ·
// the update.
#include "platform/navigation/NavigationSystem.hpp"

#include "platform/log/Log.hpp"
#include "platform/navigation/NavMeshAgent.hpp"
#include "platform/navigation/NavMeshBuilder.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

// The packaged library is built without DT_POLYREF64; the header passes references as this.
static_assert(std::is_same_v<dtPolyRef, unsigned int>, "Detour must use 32-bit polygon references");

namespace platform
{
namespace
{
// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

constexpr int QueryNodes = 2048;
// An object moved by other code at most this far (m) drags its agent along the mesh, path
// kept; farther it is a warp.
constexpr float SlideLimit = 1.0f;
// Below this (m) a difference between the object and its agent is rounding, not a move.
constexpr float MoveEpsilon = 1e-3f;
constexpr float ObstacleMaxSpeed = 100.0f;
constexpr float ObstacleMaxAcceleration = 1e5f;
// Slower than this (m/s) an agent keeps its heading instead of spinning on the spot.
constexpr float MinTurnSpeed = 0.05f;
// The last stretch of a path walked without avoidance: this many seconds at full speed, and
// at least this many metres.
constexpr float PlainApproachTime = 0.8f;
constexpr float MinPlainApproach = 1.0f;
// An agent that has come no nearer to its path's end by ProgressStep (m) for HoldTime (s) has
// stopped; with another agent on that end it is held off and counts as arrived.
constexpr float ProgressStep = 0.01f;
constexpr float HoldTime = 0.5f;
constexpr float NoDistance = std::numeric_limits<float>::infinity();

Vec3 ToVec(const float* a)
{
    return {a[0], a[1], a[2]};
}

float FlatDistanceSq(Vec3 a, Vec3 b)
{
    float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

const dtQueryFilter& DefaultFilter()
{
    static const dtQueryFilter filter;
    return filter;
}

// Detour's adaptive velocity sampling per quality: directions per ring, rings, refinements.
// Low takes 11 samples, Medium 22, High 45 (Detour's own default, 7 × 2 × 5, takes 75).
void SetAvoidanceLevels(dtCrowd& crowd)
{
    struct Level
    {
        unsigned char divs, rings, depth;
    };
    static constexpr Level levels[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}};
    dtObstacleAvoidanceParams p = *crowd.getObstacleAvoidanceParams(0);
    for (int i = 0; i < 3; ++i)
    {
        p.adaptiveDivs = levels[i].divs;
        p.adaptiveRings = levels[i].rings;
        p.adaptiveDepth = levels[i].depth;
        crowd.setObstacleAvoidanceParams(i, &p);
    }
}

dtCrowdAgentParams ParamsOf(const NavMeshAgent& a, bool avoid, AvoidanceQuality limit, float neighbourRange)
{
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius, 0.01f);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    // Neighbours and walls within this range take part in avoidance (NavMeshSettings::
    // neighbourRange, in radii).
    p.collisionQueryRange = p.radius * neighbourRange;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    // Without DT_CROWD_OPTIMIZE_VIS: its ray cast every update cost a tenth of the crowd's time
    // for no measurable gain here, as paths are string-pulled every update and re-planned
    // locally (DT_CROWD_OPTIMIZE_TOPO) every half second.
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
    const AvoidanceQuality quality = std::min(a.avoidanceQuality, limit);
    if (avoid && quality != AvoidanceQuality::None)
    {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        p.obstacleAvoidanceType = static_cast<unsigned char>(int(quality) - 1);
    }
    p.queryFilterType = 0;
    if (a.obstacle)
    {
        // Moved by the velocity it is given, at once and at any speed, without steering of its own.
        p.maxSpeed = ObstacleMaxSpeed;
        p.maxAcceleration = ObstacleMaxAcceleration;
        p.separationWeight = 0;
        p.updateFlags = 0;
    }
    return p;
}
} // namespace

NavigationSystem::NavigationSystem(Engine& engine) : engine_(&engine) {}

NavigationSystem::~NavigationSystem()
{
    agents_.ForEach(
        [](NavMeshAgent& a)
        {
            a.system_ = nullptr;
            a.crowdIndex_ = -1;
        });
    agents_.Clear();
    Clear();
}

// ---------------------------------------------------------------------------------------------
// Mesh lifecycle
// ---------------------------------------------------------------------------------------------

void NavigationSystem::SetSettings(const NavMeshSettings& settings)
{
    settings_ = settings;
    // The search box may have changed.
    agents_.ForEach([](NavMeshAgent& a) { a.snapKept_ = false; });
}

bool NavigationSystem::Rebuild()
{
    Clear();
    auto start = std::chrono::steady_clock::now();
    const NavMeshSettings settings = navmesh::SceneSettings(engine_->GetScene(), settings_);
    navmesh::BuildInput input = navmesh::Collect(engine_->GetScene(), settings);
    navmesh::BuildOutput output = navmesh::Build(input, settings);
    info_ = {};
    info_.buildMs =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
    info_.obstacles = int(input.obstacles.size());
    if (!output.mesh)
    {
        if (!output.error.empty())
            Log::Error("Navigation mesh not built: " + output.error);
        return false;
    }
    mesh_ = output.mesh;
    query_ = dtAllocNavMeshQuery();
    if (!query_ || dtStatusFailed(query_->init(mesh_, QueryNodes)) ||
        !MakeCrowd(std::max(settings.maxAgents, int(agents_.Size())), settings.maxAgentRadius,
                   settings.avoidanceLimit))
    {
        Log::Error("Navigation mesh not built: Detour could not allocate its queries");
        Clear();
        return false;
    }
    parkAfter_ = settings.parkAfter;
    neighbourRange_ = settings.neighbourRange;
    info_.polygons = output.polygons;
    info_.vertices = output.vertices;
    info_.tiles = output.tiles;
    char line[192];
    std::snprintf(line, sizeof line,
                  "Navigation mesh: %d polygons, %d vertices, %d obstacles, %d tile%s, built in %.1f ms",
                  info_.polygons, info_.vertices, info_.obstacles, info_.tiles, info_.tiles == 1 ? "" : "s",
                  double(info_.buildMs));
    Log::Info(line);
    agents_.ForEach([this](NavMeshAgent& a) { Join(a); });
    return true;
}

void NavigationSystem::Clear()
{
    FreeCrowd();
    dtFreeNavMeshQuery(query_);
    query_ = nullptr;
    dtFreeNavMesh(mesh_);
    mesh_ = nullptr;
}

void NavigationSystem::SceneReady()
{
    Rebuild();
}

void NavigationSystem::SceneUnloaded()
{
    // A destination in the old scene means nothing in the next one.
    agents_.ForEach(
        [](NavMeshAgent& a)
        {
            a.hasDestination_ = false;
            a.pending_ = false;
            a.request_ = NavMeshAgent::Request::None;
            a.destination_ = {};
        });
    Clear();
}

bool NavigationSystem::Snap(Vec3 position, Vec3& onMesh, unsigned int& polygon) const
{
    polygon = 0;
    if (!query_)
        return false;
    const float center[3] = {position.x, position.y, position.z};
    const float extents[3] = {settings_.searchExtents.x, settings_.searchExtents.y,
                              settings_.searchExtents.z};
    float nearest[3];
    const dtQueryFilter* filter = crowd_ ? crowd_->getFilter(0) : &DefaultFilter();
    if (dtStatusFailed(query_->findNearestPoly(center, extents, filter, &polygon, nearest)) || !polygon)
        return false;
    // Detour picks among polygons that reach into the box, and their nearest point may lie
    // outside it: the box is the rule.
    onMesh = ToVec(nearest);
    Vec3 d = onMesh - position;
    if (std::fabs(d.x) > extents[0] || std::fabs(d.y) > extents[1] || std::fabs(d.z) > extents[2])
    {
        polygon = 0;
        return false;
    }
    return true;
}

bool NavigationSystem::SnapObstacle(NavMeshAgent& agent, Vec3 position, Vec3& onMesh)
{
    // Compared bit for bit: the search's answer for the same input is the same answer.
    if (!agent.snapKept_ || std::memcmp(&position, &agent.snapFrom_, sizeof(Vec3)) != 0)
    {
        agent.snapFound_ = Snap(position, agent.snapTo_, agent.snapPolygon_);
        agent.snapFrom_ = position;
        agent.snapKept_ = true;
    }
    onMesh = agent.snapTo_;
    return agent.snapFound_;
}

bool NavigationSystem::FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const
{
    corners.clear();
    Vec3 start, end;
    unsigned int startPoly = 0, endPoly = 0;
    if (!Snap(from, start, startPoly) || !Snap(to, end, endPoly))
        return false;
    const dtQueryFilter* filter = crowd_ ? crowd_->getFilter(0) : &DefaultFilter();
    constexpr int MaxPolys = 256;
    dtPolyRef polys[MaxPolys];
    int count = 0;
    const float s[3] = {start.x, start.y, start.z};
    const float e[3] = {end.x, end.y, end.z};
    if (dtStatusFailed(query_->findPath(startPoly, endPoly, s, e, filter, polys, &count, MaxPolys)) ||
        count == 0)
        return false;
    // A partial path ends in the last polygon it reached: aim for the point there nearest `to`.
    float last[3] = {e[0], e[1], e[2]};
    if (polys[count - 1] != endPoly)
        query_->closestPointOnPoly(polys[count - 1], e, last, nullptr);
    constexpr int MaxCorners = 64;
    float points[MaxCorners * 3];
    int n = 0;
    if (dtStatusFailed(
            query_->findStraightPath(s, last, polys, count, points, nullptr, nullptr, &n, MaxCorners)))
        return false;
    for (int i = 0; i < n; ++i)
        corners.push_back(ToVec(points + i * 3));
    return !corners.empty();
}

void NavigationSystem::MeshTriangles(std::vector<Vec3>& out) const
{
    out.clear();
    if (!mesh_)
        return;
    const dtNavMesh& mesh = *mesh_;
    for (int t = 0; t < mesh.getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header)
            continue;
        for (int p = 0; p < tile->header->polyCount; ++p)
        {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
                continue;
            // Detail vertices below the polygon's own count are its corners; the rest are extra.
            const dtPolyDetail& detail = tile->detailMeshes[p];
            for (unsigned int i = 0; i < detail.triCount; ++i)
            {
                const unsigned char* tri = &tile->detailTris[(detail.triBase + i) * 4];
                for (int k = 0; k < 3; ++k)
                {
                    const float* v =
                        tri[k] < poly.vertCount
                            ? &tile->verts[poly.verts[tri[k]] * 3]
                            : &tile->detailVerts[(detail.vertBase + tri[k] - poly.vertCount) * 3];
                    out.push_back(Vec3(v[0], v[1], v[2]));
                }
            }
        }
    }
}

bool NavigationSystem::SamplePosition(Vec3 position, Vec3& onMesh) const
{
    unsigned int polygon;
    return Snap(position, onMesh, polygon);
}

// ---------------------------------------------------------------------------------------------
// Crowd lifecycle
// ---------------------------------------------------------------------------------------------

bool NavigationSystem::MakeCrowd(int capacity, float maxAgentRadius, AvoidanceQuality avoidanceLimit)
{
    FreeCrowd();
    crowd_ = dtAllocCrowd();
    capacity = std::max(capacity, 1);
    if (!crowd_ || !crowd_->init(capacity, maxAgentRadius, mesh_))
    {
        dtFreeCrowd(crowd_);
        crowd_ = nullptr;
        return false;
    }
    SetAvoidanceLevels(*crowd_);
    crowdCapacity_ = capacity;
    crowdRadius_ = maxAgentRadius;
    crowdAvoidance_ = avoidanceLimit;
    return true;
}

void NavigationSystem::FreeCrowd()
{
    agents_.ForEach(
        [](NavMeshAgent& a)
        {
            a.crowdIndex_ = -1;
            a.velocity_ = {};
            a.parked_ = false;
            a.settled_ = 0;
            a.snapKept_ = false;
        });
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    crowdCapacity_ = 0;
    crowdCount_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Agents joining and leaving
// ---------------------------------------------------------------------------------------------

void NavigationSystem::Register(NavMeshAgent& agent)
{
    if (agent.system_)
        return;
    agent.system_ = this;
    agents_.Add(agent);
    Join(agent);
}

void NavigationSystem::Unregister(NavMeshAgent& agent)
{
    if (agent.system_ != this)
        return;
    Leave(agent);
    agents_.Remove(agent);
    agent.system_ = nullptr;
    agent.parked_ = false;
    agent.settled_ = 0;
    agent.snapKept_ = false;
    agent.hasDestination_ = false;
    agent.pending_ = false;
    agent.request_ = NavMeshAgent::Request::None;
    agent.destination_ = {};
}

void NavigationSystem::Join(NavMeshAgent& agent)
{
    if (!crowd_ || agent.crowdIndex_ >= 0)
        return;
    Transform& t = agent.transform();
    agent.placed_ = t.Position();
    Vec3 start;
    unsigned int polygon;
    if (!Snap(agent.placed_, start, polygon))
        return;
    if (crowdCount_ >= crowdCapacity_)
    {
        // Rare by design (the capacity is set for the park): a new crowd twice the size, which
        // every enabled agent joins, this one included, asking again for its destination.
        int grown = crowdCapacity_ * 2;
        Log::Warning("Navigation: the crowd is full; growing it to " + std::to_string(grown) + " agents");
        if (MakeCrowd(grown, crowdRadius_, crowdAvoidance_))
            agents_.ForEach([this](NavMeshAgent& a) { Join(a); });
        return;
    }
    const float pos[3] = {start.x, start.y, start.z};
    dtCrowdAgentParams params = ParamsOf(agent, true, crowdAvoidance_, neighbourRange_);
    int index = crowd_->addAgent(pos, &params);
    if (index < 0)
        return;
    agent.crowdIndex_ = index;
    agent.applied_ = agent.Current(true);
    agent.velocity_ = {};
    ++crowdCount_;
    if (!agent.obstacle)
    {
        t.SetPosition(start);
        agent.placed_ = start;
    }
    if (agent.hasDestination_)
        RequestPath(agent);
}

void NavigationSystem::Leave(NavMeshAgent& agent)
{
    if (agent.crowdIndex_ < 0)
        return;
    if (crowd_)
    {
        crowd_->removeAgent(agent.crowdIndex_);
        --crowdCount_;
    }
    agent.crowdIndex_ = -1;
    agent.velocity_ = {};
}

void NavigationSystem::Park(NavMeshAgent& agent)
{
    agent.parkedPartial_ = agent.request_ == NavMeshAgent::Request::Asked && IsPartial(agent);
    agent.parkedRemaining_ = agent.request_ == NavMeshAgent::Request::Asked ? PathDistance(agent) : 0;
    Leave(agent);
    agent.parked_ = true;
}

void NavigationSystem::Unpark(NavMeshAgent& agent, bool askAgain)
{
    agent.parked_ = false;
    agent.settled_ = 0;
    // Called before a new destination is given: the old one is not asked for on the way.
    const bool hadDestination = agent.hasDestination_;
    agent.hasDestination_ = hadDestination && askAgain;
    Join(agent);
    agent.hasDestination_ = hadDestination;
}

bool NavigationSystem::Settles(NavMeshAgent& agent, Vec3 velocity, float dt)
{
    using Request = NavMeshAgent::Request;
    const bool standing =
        !agent.pending_ && velocity.SqrLength() < MinTurnSpeed * MinTurnSpeed &&
        (agent.request_ == Request::None || (agent.request_ == Request::Asked && agent.HasArrived()));
    agent.settled_ = standing ? agent.settled_ + dt : 0;
    return standing && agent.settled_ >= parkAfter_;
}

bool NavigationSystem::Warp(NavMeshAgent& agent, Vec3 position)
{
    Vec3 start;
    unsigned int polygon;
    if (!crowd_ || !Snap(position, start, polygon))
        return false;
    if (agent.parked_)
        Unpark(agent, false);
    if (agent.crowdIndex_ < 0)
    {
        // Off the mesh until now: joining is the warp.
        if (!agent.obstacle)
            agent.transform().SetPosition(start);
        Join(agent);
        return agent.crowdIndex_ >= 0;
    }
    Leave(agent);
    const float pos[3] = {start.x, start.y, start.z};
    dtCrowdAgentParams params = ParamsOf(agent, true, crowdAvoidance_, neighbourRange_);
    // The slot just freed is taken again: this never grows the crowd.
    int index = crowd_->addAgent(pos, &params);
    if (index < 0)
        return false;
    agent.crowdIndex_ = index;
    agent.applied_ = agent.Current(true);
    ++crowdCount_;
    if (!agent.obstacle)
    {
        agent.transform().SetPosition(start);
        agent.placed_ = start;
    }
    if (agent.hasDestination_)
        RequestPath(agent);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------------------------

bool NavigationSystem::RequestPath(NavMeshAgent& agent)
{
    using Request = NavMeshAgent::Request;
    Vec3 target;
    unsigned int polygon;
    if (!Snap(agent.destination_, target, polygon))
    {
        crowd_->resetMoveTarget(agent.crowdIndex_);
        agent.request_ = Request::OffMesh;
        agent.pending_ = false;
        return false;
    }
    agent.destination_ = target;
    const float pos[3] = {target.x, target.y, target.z};
    if (!crowd_->requestMoveTarget(agent.crowdIndex_, polygon, pos))
    {
        agent.request_ = Request::Failed;
        agent.pending_ = false;
        return false;
    }
    agent.request_ = Request::Asked;
    agent.pending_ = true;
    agent.closest_ = NoDistance;
    agent.stalled_ = 0;
    return true;
}

void NavigationSystem::ResetPath(NavMeshAgent& agent)
{
    if (agent.crowdIndex_ >= 0)
        crowd_->resetMoveTarget(agent.crowdIndex_);
}

bool NavigationSystem::IsPartial(const NavMeshAgent& agent) const
{
    const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex_);
    return ag->partial || ag->corridor.getLastPoly() != ag->targetRef;
}

float NavigationSystem::PathDistance(const NavMeshAgent& agent) const
{
    const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex_);
    // Detour drops corners nearer than 1 cm: with none left the agent is at the path's end.
    if (ag->ncorners == 0)
        return 0;
    Vec3 from = ToVec(ag->npos);
    float d = 0;
    for (int i = 0; i < ag->ncorners; ++i)
    {
        Vec3 corner = ToVec(&ag->cornerVerts[i * 3]);
        d += Distance(from, corner);
        from = corner;
        if (ag->cornerFlags[i] & DT_STRAIGHTPATH_END)
            return d;
    }
    return d + Distance(from, ToVec(ag->corridor.getTarget()));
}

bool NavigationSystem::IsHeldOff(const NavMeshAgent& agent) const
{
    if (agent.stalled_ < HoldTime)
        return false;
    const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex_);
    const Vec3 end = ToVec(ag->corridor.getTarget());
    const float remaining = PathDistance(agent);
    for (int i = 0; i < ag->nneis; ++i)
    {
        const dtCrowdAgent* other = crowd_->getAgent(ag->neis[i].idx);
        if (!other->active)
            continue;
        const float reach = ag->params.radius + other->params.radius;
        if (remaining <= agent.stoppingDistance + reach &&
            FlatDistanceSq(ToVec(other->npos), end) < reach * reach)
            return true;
    }
    return false;
}

void NavigationSystem::TrackProgress(NavMeshAgent& agent, float dt)
{
    if (agent.request_ != NavMeshAgent::Request::Asked || agent.pending_)
    {
        agent.closest_ = NoDistance;
        agent.stalled_ = 0;
        return;
    }
    const float d = PathDistance(agent);
    if (d < agent.closest_ - ProgressStep)
    {
        agent.closest_ = d;
        agent.stalled_ = 0;
    }
    else
        agent.stalled_ += dt;
}

// ---------------------------------------------------------------------------------------------
// The update
// ---------------------------------------------------------------------------------------------

void NavigationSystem::Advance(float dt)
{
    if (!crowd_)
        return;
    // 1. Objects moved by other code, and settings changed since the last update.
    agents_.ForEach([this, dt](NavMeshAgent& a) { a.obstacle ? FollowObstacle(a, dt) : FollowObject(a); });
    // 2. Detour.
    if (dt > 0)
        crowd_->update(dt, nullptr);
    // 3. Results.
    agents_.ForEach([this, dt](NavMeshAgent& a) { WriteBack(a, dt); });
}

void NavigationSystem::FollowObstacle(NavMeshAgent& agent, float dt)
{
    const Vec3 p = agent.transform().Position();
    Vec3 onMesh;
    // On something the mesh is cut round (a trampoline's bed), the nearest mesh point would put
    // the obstacle where the object is not.
    if (!SnapObstacle(agent, p, onMesh) || FlatDistanceSq(p, onMesh) > agent.radius * agent.radius)
    {
        Leave(agent);
        agent.placed_ = p;
        return;
    }
    const Vec3 moved = p - agent.placed_;
    agent.placed_ = p;
    // Detour lost its polygon: it joins again where the object stands.
    if (agent.crowdIndex_ >= 0 && crowd_->getAgent(agent.crowdIndex_)->state == DT_CROWDAGENT_STATE_INVALID)
        Leave(agent);
    if (agent.crowdIndex_ < 0)
    {
        Join(agent);
        if (agent.crowdIndex_ < 0)
            return;
    }
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex_);
    // Back where the object is, whatever the last update's collisions did to it.
    if (FlatDistanceSq(onMesh, ToVec(ag->npos)) > SlideLimit * SlideLimit)
    {
        if (!Warp(agent, p))
            return;
        ag = crowd_->getEditableAgent(agent.crowdIndex_);
    }
    else
    {
        const float to[3] = {onMesh.x, onMesh.y, onMesh.z};
        if (ag->corridor.movePosition(to, query_, crowd_->getFilter(0)))
            dtVcopy(ag->npos, ag->corridor.getPos());
    }
    // Its own speed, so the others' avoidance sees where it is going.
    const Vec3 v = dt > 0 ? Vec3(moved.x, 0, moved.z) / dt : Vec3();
    agent.velocity_ = v;
    const float vel[3] = {v.x, 0, v.z};
    crowd_->requestMoveVelocity(agent.crowdIndex_, vel);
    NavMeshAgent::Applied now = agent.Current(false);
    if (!(now == agent.applied_))
    {
        dtCrowdAgentParams params = ParamsOf(agent, false, crowdAvoidance_, neighbourRange_);
        crowd_->updateAgentParameters(agent.crowdIndex_, &params);
        agent.applied_ = now;
    }
}

void NavigationSystem::FollowObject(NavMeshAgent& agent)
{
    Vec3 p = agent.transform().Position();
    bool moved = FlatDistanceSq(p, agent.placed_) > MoveEpsilon * MoveEpsilon;
    if (agent.parked_)
    {
        // Moved by other code: back into the crowd there, on its way again.
        if (moved)
            Unpark(agent, true);
        return;
    }
    if (agent.crowdIndex_ < 0)
    {
        // Off the mesh: try again once the object has been moved.
        if (moved)
            Join(agent);
        return;
    }
    if (moved)
    {
        if (FlatDistanceSq(p, agent.placed_) <= SlideLimit * SlideLimit)
        {
            dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex_);
            const float to[3] = {p.x, p.y, p.z};
            if (ag->corridor.movePosition(to, query_, crowd_->getFilter(0)))
                dtVcopy(ag->npos, ag->corridor.getPos());
        }
        else if (!Warp(agent, p))
        {
            agent.placed_ = p; // beyond the mesh's reach: stay put, the object goes back next
        }
    }
    // Detour's avoidance scores walking straight at a wall so badly that an agent whose
    // destination lies near one stalls short of it: it steers plainly over its last stretch.
    using Request = NavMeshAgent::Request;
    bool avoid = agent.request_ != Request::Asked || agent.pending_ ||
                 PathDistance(agent) > std::max(MinPlainApproach, agent.speed * PlainApproachTime);
    NavMeshAgent::Applied now = agent.Current(avoid);
    if (!(now == agent.applied_))
    {
        dtCrowdAgentParams params = ParamsOf(agent, avoid, crowdAvoidance_, neighbourRange_);
        crowd_->updateAgentParameters(agent.crowdIndex_, &params);
        agent.applied_ = now;
    }
}

void NavigationSystem::WriteBack(NavMeshAgent& agent, float dt)
{
    if (agent.crowdIndex_ < 0 || agent.obstacle)
        return;
    const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex_);
    if (ag->state == DT_CROWDAGENT_STATE_INVALID)
    {
        // Detour lost the agent's polygon: out of the crowd until its object is moved.
        Leave(agent);
        return;
    }
    using Request = NavMeshAgent::Request;
    if (agent.request_ == Request::Asked)
    {
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID)
            agent.pending_ = false;
        else if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED)
        {
            agent.request_ = Request::Failed;
            agent.pending_ = false;
        }
    }
    TrackProgress(agent, dt);
    Vec3 pos = ToVec(ag->npos);
    Vec3 vel = ToVec(ag->vel);
    agent.velocity_ = vel;
    Transform& t = agent.transform();
    Vec3 flat{vel.x, 0, vel.z};
    if (agent.angularSpeed > 0 && dt > 0 && flat.SqrLength() > MinTurnSpeed * MinTurnSpeed)
    {
        Quat heading = RotateTowards(t.Rotation(), Quat::LookRotation(flat), agent.angularSpeed * dt);
        Place(agent, t, pos, &heading);
    }
    else if (!(pos == agent.placed_))
        Place(agent, t, pos, nullptr);
    agent.placed_ = pos;
    if (parkAfter_ > 0 && Settles(agent, flat, dt))
        Park(agent);
}

void NavigationSystem::Place(NavMeshAgent& agent, Transform& t, Vec3 position, const Quat* rotation)
{
    const Transform* parent = t.Parent();
    if (!parent)
    {
        if (rotation)
            t.SetPositionAndRotation(position, *rotation);
        else
            t.SetPosition(position);
        return;
    }
    // The same products Transform::SetPosition and SetRotation make, bit for bit; only the
    // inverses are kept. A visitor walks under its clone's root, which never moves.
    NavMeshAgent::ParentSpace& space = agent.parent_;
    const Mat4& world = parent->LocalToWorld();
    const Quat rotationNow = parent->Rotation();
    if (agent.parentSeen_ != parent || std::memcmp(&world, &space.world, sizeof(Mat4)) != 0 ||
        std::memcmp(&rotationNow, &space.rotation, sizeof(Quat)) != 0)
    {
        space.world = world;
        space.rotation = rotationNow;
        space.inverse = world.Inverse();
        space.rotationInverse = rotationNow.Inverse();
        agent.parentSeen_ = parent;
    }
    t.SetLocalPosition(space.inverse.MultiplyPoint(position));
    if (rotation)
        t.SetLocalRotation(space.rotationInverse * *rotation);
}
} // namespace platform
