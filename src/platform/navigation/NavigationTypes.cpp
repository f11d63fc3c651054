/*
 * Describes the navigation components to a Registry by name, together with the limits on their
 * fields. One call adds two enums and two components. Within a component's chain a Min or Range
 * follows the field it bounds, so a Field inserted between the two would come under that limit
 * instead. The names are literals apart from the C++ members, so renaming a member leaves its
 * registered name as it was.
 */
#include "platform/assets/Registry.hpp"
#include "platform/navigation/Navigation.hpp"

namespace platform
{
void RegisterNavigationTypes(Registry& registry)
{
    // Each value is listed by hand: an enumerator added to the C++ type has no registered name
    // until it gets a row here.
    registry.AddEnum<AvoidanceQuality>("AvoidanceQuality", {{"None", AvoidanceQuality::None},
                                                            {"Low", AvoidanceQuality::Low},
                                                            {"Medium", AvoidanceQuality::Medium},
                                                            {"High", AvoidanceQuality::High}});
    // Speeds, acceleration and stopping distance may be zero, while radius and height start at
    // 0.01, so that an agent keeps some size. The last two fields carry no limit.
    registry.AddComponent<NavMeshAgent>("NavMeshAgent")
        .Field("speed", &NavMeshAgent::speed)
        .Min(0)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Min(0)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Min(0)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Min(0)
        .Field("radius", &NavMeshAgent::radius)
        .Min(0.01)
        .Field("height", &NavMeshAgent::height)
        .Min(0.01)
        .Field("avoidanceQuality", &NavMeshAgent::avoidanceQuality)
        .Field("obstacle", &NavMeshAgent::obstacle);
    registry.AddEnum<NavMeshPartition>("NavMeshPartition", {{"Watershed", NavMeshPartition::Watershed},
                                                            {"Monotone", NavMeshPartition::Monotone}});
    // Ranges a park's floor can sensibly be built with; the tile count has its own limit at the
    // build, which names the tile size.
    registry.AddComponent<NavMeshSurface>("NavMeshSurface")
        .Field("cellSize", &NavMeshSurface::cellSize)
        .Range(0.02, 5)
        .Field("cellHeight", &NavMeshSurface::cellHeight)
        .Range(0.01, 5)
        .Field("agentRadius", &NavMeshSurface::agentRadius)
        .Range(0, 10)
        .Field("agentHeight", &NavMeshSurface::agentHeight)
        .Range(0.05, 20)
        .Field("maxSlope", &NavMeshSurface::maxSlope)
        .Range(0, 90)
        .Field("maxClimb", &NavMeshSurface::maxClimb)
        .Range(0, 20)
        .Field("minRegionArea", &NavMeshSurface::minRegionArea)
        .Min(0)
        .Field("maxEdgeLength", &NavMeshSurface::maxEdgeLength)
        .Min(0)
        .Field("partition", &NavMeshSurface::partition)
        .Field("detailMesh", &NavMeshSurface::detailMesh)
        .Field("tileSize", &NavMeshSurface::tileSize)
        .Min(1)
        .Field("buildThreads", &NavMeshSurface::buildThreads)
        .Range(0, 64)
        .Field("maxAgents", &NavMeshSurface::maxAgents)
        .Range(1, 16384)
        .Field("maxAgentRadius", &NavMeshSurface::maxAgentRadius)
        .Range(0.05, 10)
        .Field("avoidanceLimit", &NavMeshSurface::avoidanceLimit)
        .Field("neighbourRange", &NavMeshSurface::neighbourRange)
        .Range(1, 30)
        .Field("parkAfter", &NavMeshSurface::parkAfter)
        .Range(0, 3600);
}
} // namespace platform
