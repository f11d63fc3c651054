/*
 * Passes movement orders to the navigation agent found on the same object at creation. Without an
 * agent, orders do nothing, IsEndRun is false and the speed is 0. settingsCharacter must be set
 * before onStarted, which reads the speed from it.
 */
#include "visitors/CharacterMovement.hpp"

#include "platform/navigation/NavMeshAgent.hpp"
#include "platform/scene/GameObject.hpp"

void CharacterMovement::onCreated()
{
    navMeshAgent = GetComponent<platform::NavMeshAgent>();
}

void CharacterMovement::onStarted()
{
    if (platform::NavMeshAgent* agent = navMeshAgent.Get())
        agent->speed = settingsCharacter->Speed();
}

void CharacterMovement::Move(Vec3 position)
{
    platform::NavMeshAgent* agent = navMeshAgent.Get();
    if (agent && agent->Enabled())
        agent->SetDestination(position);
}

void CharacterMovement::ActivateMovement(bool isActive)
{
    if (platform::NavMeshAgent* agent = navMeshAgent.Get())
        agent->SetEnabled(isActive);
}

bool CharacterMovement::IsEndRun() const
{
    const platform::NavMeshAgent* agent = navMeshAgent.Get();
    // The agent's own arrival: within its stopping distance, or as near as the crowd lets it come.
    return agent && agent->HasArrived();
}

float CharacterMovement::CurrentSpeed() const
{
    const platform::NavMeshAgent* agent = navMeshAgent.Get();
    if (!agent)
        return 0;
    return agent->Velocity().Length() / agent->speed;
}

// The modifier replaces the previous one rather than stacking: at a settings speed of 4, 0.5 gives
// 2, and a following 0.75 gives 3. It is stored even without an agent.
void CharacterMovement::SetSpeedModifier(float value)
{
    speedModifier = value;
    if (platform::NavMeshAgent* agent = navMeshAgent.Get())
        agent->speed = settingsCharacter->Speed() * value;
}

void CharacterMovement::UpdateSpeed()
{
    if (platform::NavMeshAgent* agent = navMeshAgent.Get())
        agent->speed = speedModifier * settingsCharacter->Speed();
}
