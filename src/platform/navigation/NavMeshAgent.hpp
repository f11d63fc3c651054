// An agent of the crowd that walks its object over the walkable mesh.
//
// While enabled and on the mesh the agent owns its object's position: after each update it puts
// the object where the crowd moved it (on the mesh surface) and turns it about the vertical
// towards its direction of travel, at most `angularSpeed` degrees per second. Other code that
// moves the object meanwhile moves the agent too: by up to 1 m the agent slides there along the
// mesh and keeps its path, farther it is warped (see Warp). The object should be a root or sit
// under a parent that stands still.
//
// Enabled flag (the component's): a disabled agent, or one on an inactive object, is out of the
// crowd. It ignores destinations (nothing is stored, no path is computed) and reports
//   State() Disabled, PathPending() false, RemainingDistance() +infinity, HasArrived() false,
//   Velocity() zero,
// so it never reports arrival. Enabled again, it joins where its object stands, snapped to the
// nearest mesh point within NavMeshSettings::searchExtents, with no destination.
//
// Without a mesh (a scene without walkable colliders) an enabled agent reports the same as a
// disabled one, with State() NoMesh; it does keep a destination given meanwhile and asks for a
// path to it once a mesh is built. An enabled agent made before the mesh joins when the mesh is
// built. An agent whose object stands farther from the mesh than the search box is OffMesh,
// reports the same, and joins as soon as its object is moved near the mesh.
//
// Arrival: HasArrived() is true when the agent is on the mesh, its path is not pending and has
// not failed, and either RemainingDistance() <= stoppingDistance, or the crowd holds it off:
// another agent stands closer to the path's end than their two radii, so this one cannot stand
// there, it is within stoppingDistance plus those radii of the end, and it has got no nearer
// (by 1 cm) for half a second. Agents sent to one spot from several sides push each other to a
// standstill round it, each a radius away; without the second rule none of them would ever
// arrive. A lone agent arrives by the first rule only. The agent keeps walking to the
// destination itself and slows down over its last two radii; `stoppingDistance` only says from
// how far it counts as arrived. Over the last stretch of its path (0.8 s at full speed, at least
// 1 m) it steers without avoidance: Detour's avoidance would stall it short of a destination
// beside a wall.
//
// Parking (NavMeshSettings::parkAfter, off by default): an agent that has stood arrived, or
// without a destination, for that long leaves the crowd and reports what it did when it left
// (OnMesh, arrived, the same path status and remaining distance, zero velocity) until a new
// destination, ResetPath, a warp or other code moving its object puts it back where it stands.
//
// An obstacle agent (`obstacle` set) stands for an object that other code moves (the player's
// body): it follows its object every update and never moves it, so the others steer round it,
// are pushed off it and count it when they arrive held off, as they do each other. It takes no
// destination (SetDestination is ignored) and keeps out of the crowd while its object stands
// farther than its radius from the mesh (on something the mesh is cut round).
#pragma once

#include "common/Math.hpp"
#include "platform/navigation/NavMeshSettings.hpp"
#include "platform/scene/Component.hpp"

#include <cstdint>
#include <limits>

namespace platform
{
class NavigationSystem;
class Transform;

enum class NavAgentState : uint8_t
{
    Disabled, // the component is disabled or its object inactive
    NoMesh,   // enabled, and the scene has no walkable mesh
    OffMesh,  // enabled, and no mesh within the search box around the object
    OnMesh,   // in the crowd
};

enum class NavPathStatus : uint8_t
{
    None,               // no destination since joining, or ResetPath (also when not on the mesh)
    Pending,            // from SetDestination until the crowd has a path
    Complete,           // the path ends at the destination
    Partial,            // the destination is unreachable: the path ends at the nearest reachable point
    DestinationOffMesh, // no mesh within the search box around the destination
    Failed,             // Detour found no path from here
};

class NavMeshAgent final : public Component
{
public:
    // Design-time settings; changes reach the crowd at the next update.
    float speed = 3.5f;         // top speed (m/s)
    float acceleration = 8;     // m/s²: how fast the agent reaches its speed and brakes
    float angularSpeed = 120;   // degrees per second of turning towards the travel direction
    float stoppingDistance = 0; // see Arrival above
    float radius = 0.4f;        // for avoidance between agents
    float height = 2;
    AvoidanceQuality avoidanceQuality = AvoidanceQuality::Low;
    bool obstacle = false;

    ~NavMeshAgent() override;

    // Asks for a path to the mesh point nearest to `position` within the search box. Returns
    // false when the agent is disabled (the call is ignored) or the destination is off the mesh
    // (PathStatus() DestinationOffMesh). An agent waiting for a mesh keeps the destination.
    bool SetDestination(Vec3 position);
    // The destination on the mesh (as asked while not snapped yet); zero without one.
    Vec3 Destination() const { return destination_; }
    bool HasDestination() const { return hasDestination_; }
    // Forgets the destination: the agent brakes and stands.
    void ResetPath();
    // Puts the agent and its object at the mesh point nearest to `position`, at once, and asks
    // again for a path to its destination if it has one; an OffMesh agent joins the crowd
    // there. False (nothing moves) when the agent is disabled, there is no mesh, or no mesh
    // within the search box around `position`.
    bool Warp(Vec3 position);

    NavAgentState State() const;
    bool IsOnNavMesh() const { return State() == NavAgentState::OnMesh; }
    NavPathStatus PathStatus() const;
    bool PathPending() const { return PathStatus() == NavPathStatus::Pending; }
    // Along the path: through the next corners of the straightened path (up to four), then in
    // a straight line to the path's end; exact once the end is among those corners. Zero
    // without a destination, the straight-line distance while pending, +infinity when there is
    // no path or the agent is not on the mesh.
    float RemainingDistance() const;
    bool HasArrived() const;
    // The velocity of the last update (m/s); zero when not on the mesh.
    Vec3 Velocity() const { return velocity_; }

    void onEnabled() override;
    void onDisabled() override;

private:
    friend class NavigationSystem;

    enum class Request : uint8_t
    {
        None,
        Asked,
        OffMesh,
        Failed,
    };
    // What the crowd was last told, to notice changed settings.
    struct Applied
    {
        float speed, acceleration, radius, height;
        AvoidanceQuality quality;
        bool avoid;
        bool operator==(const Applied&) const = default;
    };
    Applied Current(bool avoid) const
    {
        return {speed, acceleration, radius, height, avoidanceQuality, avoid};
    }

    NavigationSystem* system_ = nullptr; // while registered
    int slot_ = -1;                      // place in the system's roster
    int crowdIndex_ = -1;                // -1 while out of the crowd
    Request request_ = Request::None;
    bool hasDestination_ = false;
    bool pending_ = false;
    Vec3 destination_;
    Vec3 velocity_;
    Vec3 placed_; // where the agent last put its object, or last tried to join from
    Applied applied_{};
    // Out of the crowd while it stands where it arrived (see Parking above), with the path's
    // status and remaining distance as they were when it left; how long it has stood so.
    bool parked_ = false;
    bool parkedPartial_ = false;
    float parkedRemaining_ = 0;
    float settled_ = 0;
    // The last mesh point found for an obstacle's object and where the object stood then: a
    // still obstacle is not searched for again each update. Forgotten with the crowd.
    bool snapKept_ = false;
    bool snapFound_ = false;
    unsigned int snapPolygon_ = 0;
    Vec3 snapFrom_;
    Vec3 snapTo_;
    // The nearest it has come along its current path, and for how long (s) it has come no nearer:
    // how the crowd's hold on it is noticed.
    float closest_ = std::numeric_limits<float>::infinity();
    float stalled_ = 0;
    // The parent the object sits under, as last seen, and the way back from its world to its
    // local space: a still parent is not inverted again every update.
    struct ParentSpace
    {
        Mat4 world;
        Quat rotation;
        Mat4 inverse;
        Quat rotationInverse;
    };
    const Transform* parentSeen_ = nullptr;
    ParentSpace parent_;
};
} // namespace platform
