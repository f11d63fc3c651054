/*
 * Plays a pooled dust effect where the foot meets a floor. onStarted fills the pool, and each
 * accepted contact then takes the next slot in turn.
 */
#include "characters/DustController.hpp"

#include "characters/Floor.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/scene/Transform.hpp"

void DustController::onStarted()
{
    for (Ref<platform::ParticleSystem>& slot : particles)
        slot = platform::Instantiate(GetScene(), dustTemplate);
}

void DustController::onVolumeEnter(platform::Collider& other)
{
    if (!other.gameObject().GetComponent<Floor>())
        return;
    platform::SkinnedMeshRenderer* mesh = skinnedMeshRenderer.Get();
    // A weight of 69.9 raises no dust, 70 does.
    if (!mesh || mesh->GetBlendShapeWeight(indexLeg) < MinLegWeight)
        return;

    if (platform::ParticleSystem* dust = particles[index].Get())
    {
        platform::Transform& t = dust->transform();
        // Detached so that the puff stays at the contact point instead of following a parent.
        t.SetParent(nullptr);
        t.SetPositionAndRotation(transform().Position(), Quat::Identity());
        dust->Play();
    }
    // Runs from 0 to 9 and wraps, moving on even when the slot was empty.
    index += 1;
    if (index >= PoolSize)
        index = 0;
}
