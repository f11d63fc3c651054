#include "platform/assets/Registry.hpp"
#include "platform/navigation/Navigation.hpp"

namespace platform
{
void RegisterNavigationTypes(Registry& registry)
{
    registry.AddEnum<AvoidanceQuality>("AvoidanceQuality", {{"None", AvoidanceQuality::None},
                                                            {"Low", AvoidanceQuality::Low},
                                                            {"Medium", AvoidanceQuality::Medium},
                                                            {"High", AvoidanceQuality::High}});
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
        .Field("avoidanceQuality", &NavMeshAgent::avoidanceQuality);
}
} // namespace platform
