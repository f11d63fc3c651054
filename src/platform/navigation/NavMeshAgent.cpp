/*
 * Keeps an agent's requests and answers questions about its progress, while the NavigationSystem,
 * a friend that shares its fields, does the path and crowd work. Three fields steer the branches:
 * `system_` is null while unregistered, `crowdIndex_` is negative while out of the crowd, and
 * `parked_` marks an agent that is out of it yet still counts as on the mesh. RemainingDistance
 * and HasArrived build on PathStatus.
 */
#include "platform/navigation/NavMeshAgent.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/navigation/NavigationSystem.hpp"
#include "platform/scene/GameObject.hpp"

#include <limits>

namespace platform
{
namespace
{
constexpr float NoDistance = std::numeric_limits<float>::infinity();
}

NavMeshAgent::~NavMeshAgent()
{
    // Only reachable while registered if the scene skipped onDisabled; never leave a dangling entry.
    if (system_)
        system_->Unregister(*this);
}

void NavMeshAgent::onEnabled()
{
    GetEngine().Navigation().Register(*this);
}

void NavMeshAgent::onDisabled()
{
    if (system_)
        system_->Unregister(*this);
}

bool NavMeshAgent::SetDestination(Vec3 position)
{
    if (!system_ || obstacle)
        return false;
    // Must come before the index test below: a parked agent is out of the crowd too, and would be
    // taken for one waiting for a mesh.
    if (parked_)
        system_->Unpark(*this, false);
    destination_ = position;
    hasDestination_ = true;
    if (crowdIndex_ < 0)
    {
        // Waiting for a mesh, or for the object to come near one: asked for when it joins.
        request_ = Request::Asked;
        pending_ = true;
        return true;
    }
    return system_->RequestPath(*this);
}

void NavMeshAgent::ResetPath()
{
    if (parked_)
        system_->Unpark(*this, false);
    hasDestination_ = false;
    pending_ = false;
    request_ = Request::None;
    destination_ = {};
    if (system_)
        system_->ResetPath(*this);
}

bool NavMeshAgent::Warp(Vec3 position)
{
    return system_ && system_->Warp(*this, position);
}

NavAgentState NavMeshAgent::State() const
{
    if (!system_)
        return NavAgentState::Disabled;
    if (crowdIndex_ >= 0 || parked_)
        return NavAgentState::OnMesh;
    return system_->HasMesh() ? NavAgentState::OffMesh : NavAgentState::NoMesh;
}

NavPathStatus NavMeshAgent::PathStatus() const
{
    // A destination kept while waiting for a mesh has `pending_` set, yet reads as None until the
    // agent joins.
    if (crowdIndex_ < 0 && !parked_)
        return NavPathStatus::None;
    switch (request_)
    {
    case Request::None:
        return NavPathStatus::None;
    case Request::OffMesh:
        return NavPathStatus::DestinationOffMesh;
    case Request::Failed:
        return NavPathStatus::Failed;
    case Request::Asked:
        break;
    }
    if (pending_)
        return NavPathStatus::Pending;
    if (parked_)
        return parkedPartial_ ? NavPathStatus::Partial : NavPathStatus::Complete;
    return system_->IsPartial(*this) ? NavPathStatus::Partial : NavPathStatus::Complete;
}

float NavMeshAgent::RemainingDistance() const
{
    // Off the mesh PathStatus() says None, which would give 0 and look like arrival; Failed stands
    // in for it so the result is infinity.
    switch (crowdIndex_ < 0 && !parked_ ? NavPathStatus::Failed : PathStatus())
    {
    case NavPathStatus::None:
        return 0;
    case NavPathStatus::Pending:
        return Distance(transform().Position(), destination_);
    case NavPathStatus::Complete:
    case NavPathStatus::Partial:
        return parked_ ? parkedRemaining_ : system_->PathDistance(*this);
    case NavPathStatus::DestinationOffMesh:
    case NavPathStatus::Failed:
        break;
    }
    return NoDistance;
}

bool NavMeshAgent::HasArrived() const
{
    if (parked_)
        return true;
    if (crowdIndex_ < 0)
        return false;
    NavPathStatus s = PathStatus();
    if (s == NavPathStatus::Pending || s == NavPathStatus::DestinationOffMesh || s == NavPathStatus::Failed)
        return false;
    // Status None gets this far with distance 0, so an idle agent on the mesh counts as arrived.
    // With `stoppingDistance` 0.5, 0.4 m left passes the first test; 0.7 m needs the crowd's hold.
    return RemainingDistance() <= stoppingDistance || system_->IsHeldOff(*this);
}
} // namespace platform
