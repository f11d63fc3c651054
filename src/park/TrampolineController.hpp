// A trampoline's role in the park: its jump points and the visitors on them, the landings one
// fill of air allows, the purchase animation, the coin-drop and exit spots, the jump-point
// upgrade and the flags the worker AI reads. A completed fill calls visitors from the head of the
// queue into the free points; every landing counts down; when the count runs out the trampoline
// deflates and sends everyone away.
//
// Invisible (scale 0) until bought. Sits beside its TrampolineInflate on the same scene object.
#pragma once

#include "common/Event.hpp"
#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "common/Records.hpp"
#include "park/IAITrampoline.hpp"
#include "park/ITrampoline.hpp"
#include "platform/assets/Asset.hpp"
#include "platform/scene/Component.hpp"
#include "visitors/IVisitorQueue.hpp"

#include <vector>

namespace platform
{
class Transform;
}
class TrampolineInflate;

class TrampolineController : public platform::Component, public ITrampoline, public IAITrampoline
{
public:
    // Optional: without it workers walk to the trampoline's own position.
    Ref<platform::Transform> positionForAI;
    Ref<platform::Transform> positionDropCoin;
    // Optional effect cloned at the trampoline during the purchase animation.
    platform::TemplateRef particle;
    float multiplierBounce = 0;
    // Landings allowed per fill of air.
    int countJump = 0;
    Ref<platform::Transform> startPosition;
    // In order of use; the busy flags change at run time.
    std::vector<TrampolinePosition> pointsJump;
    // At least one. The last one is never chosen unless it is the only one.
    std::vector<Ref<platform::Transform>> exitTrampoline;
    // Points 0 to indexPointJump are in use.
    int indexPointJump = 0;
    Ref<IVisitorQueue> visitorCreator;
    Vec3 exitPosition;
    int currentCountJump = 0;
    // In the order they were called.
    std::vector<VisitorDataPtr> visitors;
    Ref<TrampolineInflate> trampolineInflate;
    bool isActive = false;
    Vec3 defaultScale;
    bool isMoveAI = false;

    // Raised once the purchase animation has finished and the trampoline is active; the level
    // controller counts these to know when the level is won.
    Event<> OnBought;

    // Keeps the designed scale and hides the trampoline.
    void onCreated() override;

    // Set once by the visitor spawner on its creation.
    void SetVisitorCreator(IVisitorQueue* creator) { visitorCreator = creator; }
    void SetExitPosition(Vec3 position) { exitPosition = position; }

    bool IsActive() const override { return isActive; }
    Vec3 PositionTrampoline() const override;
    bool IsMoveAI() const override { return isMoveAI; }

    // A fill completed: restore the jump count and take waiting visitors.
    void ResetCountJump();
    // Offered by the spawner when a visitor joins an empty queue.
    bool TryGoToJumping();
    void Jumped() override;
    void EndJumping(VisitorDataPtr visitor) override;
    void AnimStartJump() override;
    float GetPrecentInflate() const override;
    Vec3 GetPosition() override;
    // False at the last point; the new point is filled at the next dispatch, not now.
    bool TryUpgradePointsJump();
    void BuyTrampoline();
    // What BuyTrampoline leaves once its animation is over, at once and without raising OnBought:
    // for a park restored from its file, where the trampoline was bought in an earlier run.
    void StandBought();
    Vec3 GetPositionCoinDrop() const override;

private:
    // Fills the free usable points from the queue; false as soon as the queue runs dry, even when
    // some points were filled.
    bool GoToJumping();
    Vec3 RandomExitPosition() const;
};
