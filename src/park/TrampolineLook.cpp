/*
 * Turns a trampoline's air into its colour, slack, bounce and gauge. Apply does all of it, once at
 * the start and then every late frame. It takes "full" from the air itself but the fill from the
 * flattening shape, so a bed can already be bright and bouncing while its bar is still catching
 * up.
 */
#include "park/TrampolineLook.hpp"

#include "park/TrampolineController.hpp"
#include "park/TrampolineInflate.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/ui/RectTransform.hpp"

#include <algorithm>
#include <cmath>

namespace
{
// How far the colour moves with the fill before the trampoline is full: the last step to the
// bright colour marks "full" on its own.
constexpr float ColourShareWhileFilling = 0.45f;

Color Mix(Color a, Color b, float t)
{
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}
} // namespace

void TrampolineLook::onCreated()
{
    trampolineInflate = GetComponent<TrampolineInflate>();
    trampolineController = GetComponent<TrampolineController>();
    skinnedMeshRenderer = GetComponent<platform::SkinnedMeshRenderer>();
}

void TrampolineLook::onStarted()
{
    Apply();
}

void TrampolineLook::onLateFrame()
{
    bounceTime_ += GetEngine().Time().deltaTime;
    Apply();
}

float TrampolineLook::ShownFill() const
{
    const TrampolineInflate* air = trampolineInflate.Get();
    const platform::SkinnedMeshRenderer* mesh = skinnedMeshRenderer.Get();
    if (!air || !mesh || air->capacity <= 0)
        return 0;
    // Weight 25 draws as 0.75; if the air stands at only 0.6, the smaller 0.6 is returned.
    const float drawn = 1 - mesh->GetBlendShapeWeight(air->indexBlendShape) / 100;
    return std::clamp(std::min(drawn, air->GetPrecent()), 0.0f, 1.0f);
}

void TrampolineLook::Apply()
{
    const TrampolineInflate* air = trampolineInflate.Get();
    const TrampolineController* controller = trampolineController.Get();
    if (!air || !controller)
        return;
    const bool full = air->capacity > 0 && air->GetPrecent() >= 1;
    const float fill = ShownFill();
    if (platform::SkinnedMeshRenderer* mesh = skinnedMeshRenderer.Get())
    {
        // Half full moves the colour 0.5 * 0.45 = 0.225 of the way; the remaining 0.55 above the
        // share comes in one step at full.
        mesh->material().SetColor(full ? colorFull
                                       : Mix(colorEmpty, colorFull, fill * ColourShareWhileFilling));
        float sag = (1 - fill) * 100;
        if (full)
        {
            // The phase is 0 at time 0 and 1 half a bounce later. Because bounceTime_ is held at 0
            // until the bed is full, each bounce starts from about taut, without a jump.
            const float phase = 0.5f - 0.5f * std::cos(bounceTime_ * bounceRate * 2 * Pi);
            sag = bounceDepth * phase;
        }
        else
            bounceTime_ = 0;
        mesh->SetBlendShapeWeight(indexBlendShapeSag, sag);
    }
    if (platform::GameObject* g = gauge.Get())
    {
        const bool needsAir = controller->IsActive() && !full;
        // The object is switched only on a change, not every frame.
        if (g->ActiveSelf() != needsAir)
            g->SetActive(needsAir);
    }
    if (platform::RectTransform* bar = gaugeFill.Get())
        if (bar->AnchorMax().x != fill)
            bar->SetAnchorMax(Vec2(fill, bar->AnchorMax().y));
}
