/*
 * Stretches a textured strip between two transforms every frame while a looping tween scrolls its
 * texture. Creation caches the material and the resting height, Init supplies the two ends and
 * raises the flag that lets the frame update run, and Stop ends the tween and destroys the object,
 * so guiding somewhere after that takes a new instance.
 */
#include "guidance/OnboardingArrow.hpp"

#include "platform/loop/Engine.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/tween/TweenManager.hpp"

void OnboardingArrow::onCreated()
{
    arrow = &transform();
    meshRenderer = GetComponent<platform::MeshRenderer>();
    if (platform::MeshRenderer* renderer = meshRenderer.Get())
        material = &renderer->material();
    defaultPositionY = transform().Position().y;
    StartAnimOffset();
}

void OnboardingArrow::StartAnimOffset()
{
    platform::TweenManager& tweens = GetEngine().Tweens();
    // Both onCreated and Init come here, so an earlier scroll is killed first; two tweens would
    // otherwise write the same offset.
    tweens.Kill(tween);
    if (!material)
        return;
    material->SetMainTextureOffset(Vec2(0, 0));
    platform::Material* m = material;
    tween = tweens
                .To([m] { return m->MainTextureOffset(); }, [m](Vec2 v) { m->SetMainTextureOffset(v); },
                    Vec2(-10, 0), durationAnimOffset)
                .SetEase(platform::Ease::Linear)
                .SetLoops(-1, platform::LoopMode::Restart)
                .SetLink(this)
                .Play();
}

void OnboardingArrow::Init(platform::Transform& start, platform::Transform& end)
{
    isActive = true;
    startPosition = &start;
    endPosition = &end;
    gameObject().SetActive(true);
    StartAnimOffset();
}

void OnboardingArrow::Stop()
{
    GetEngine().Tweens().Kill(tween);
    isActive = false;
    gameObject().SetActive(false);
    startPosition = nullptr;
    endPosition = nullptr;
    GetScene().Destroy(&gameObject());
}

void OnboardingArrow::onFrame()
{
    if (!isActive)
        return;
    platform::Transform* start = startPosition.Get();
    platform::Transform* end = endPosition.Get();
    // With either end gone the strip keeps its last pose.
    if (!start || !end)
        return;
    const Vec3 s = start->Position();
    const Vec3 e = end->Position();
    platform::Transform& t = transform();

    Vec3 scale = t.LocalScale();
    // Ends 7 units apart give a scale of 0.7, which the tiling below turns back into 7 repeats, so
    // the texture never looks stretched.
    scale.x = (s - e).Length() * 0.1f;
    t.SetLocalScale(scale);
    t.SetPosition(Vec3(s.x + (e.x - s.x) * 0.5f, defaultPositionY, s.z + (e.z - s.z) * 0.5f));

    t.LookAt(e);
    Vec3 euler = t.EulerAngles();
    // The quarter turn after LookAt brings the strip's long x axis onto the line between the ends.
    euler.y += 90;
    t.SetEulerAngles(euler);

    if (material)
        material->SetMainTextureScale(Vec2(scale.x * 10, 1));
}
