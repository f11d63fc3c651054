// The navigation facility: the walkable mesh and the agents that walk it.
//
//   NavMeshAgent                         a crowd agent on a scene object: destination, speed,
//                                        velocity, arrival, enabled flag
//   NavigationSystem (Engine::Navigation()) the mesh built at scene load, the crowd's update
//   NavMeshSettings                      how the mesh is built and the crowd sized
//   NavMeshSurface                       a scene's own build settings, in its data
//
// Floors are colliders with `isWalkable`; colliders with `isObstacle` are cut out of them. The
// rules an agent keeps (enabled flag, arrival, what it reports without a mesh) are written in
// NavMeshAgent.hpp.
#pragma once

#include "platform/navigation/NavMeshAgent.hpp"
#include "platform/navigation/NavMeshSettings.hpp"
#include "platform/navigation/NavMeshSurface.hpp"
#include "platform/navigation/NavigationSystem.hpp"

namespace platform
{
class Registry;
// Makes the agent and the surface loadable from data files.
void RegisterNavigationTypes(Registry& registry);
} // namespace platform
