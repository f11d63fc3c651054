// How a scene's walkable mesh is built, kept with the scene's data: put one on any object of the
// scene. At each build its fields replace the same fields of the navigation system's settings
// (a field the data leaves out keeps NavMeshSettings' default). The crowd's capacity is sized
// for the park too: Detour walks every slot of it several times a step, so a small park with a
// large crowd pays for agents it never has. So is its neighbour grid, whose cells are three times
// `maxAgentRadius` wide: a dense crowd of agents far smaller than that hands each neighbour search
// many more others to sort through. Without one the system's settings apply as they are. Only an
// enabled surface on an active object counts; with several, the first in the scene's order does and an error
// says so.
#pragma once

#include "platform/navigation/NavMeshSettings.hpp"
#include "platform/scene/Component.hpp"

namespace platform
{
class NavMeshSurface final : public Component
{
public:
    float cellSize = NavMeshSettings{}.cellSize;
    float cellHeight = NavMeshSettings{}.cellHeight;
    float agentRadius = NavMeshSettings{}.agentRadius;
    float agentHeight = NavMeshSettings{}.agentHeight;
    float maxSlope = NavMeshSettings{}.maxSlope;
    float maxClimb = NavMeshSettings{}.maxClimb;
    float minRegionArea = NavMeshSettings{}.minRegionArea;
    float maxEdgeLength = NavMeshSettings{}.maxEdgeLength;
    NavMeshPartition partition = NavMeshSettings{}.partition;
    bool detailMesh = NavMeshSettings{}.detailMesh;
    float tileSize = NavMeshSettings{}.tileSize;
    int buildThreads = NavMeshSettings{}.buildThreads;
    int maxAgents = NavMeshSettings{}.maxAgents;
    float maxAgentRadius = NavMeshSettings{}.maxAgentRadius;
    AvoidanceQuality avoidanceLimit = NavMeshSettings{}.avoidanceLimit;
    float neighbourRange = NavMeshSettings{}.neighbourRange;
    float parkAfter = NavMeshSettings{}.parkAfter;

    void ApplyTo(NavMeshSettings& s) const
    {
        s.cellSize = cellSize;
        s.cellHeight = cellHeight;
        s.agentRadius = agentRadius;
        s.agentHeight = agentHeight;
        s.maxSlope = maxSlope;
        s.maxClimb = maxClimb;
        s.minRegionArea = minRegionArea;
        s.maxEdgeLength = maxEdgeLength;
        s.partition = partition;
        s.detailMesh = detailMesh;
        s.tileSize = tileSize;
        s.buildThreads = buildThreads;
        s.maxAgents = maxAgents;
        s.maxAgentRadius = maxAgentRadius;
        s.avoidanceLimit = avoidanceLimit;
        s.neighbourRange = neighbourRange;
        s.parkAfter = parkAfter;
    }
};
} // namespace platform
