/*
 * Moves visitors from the queue onto the jump points and off again. A completed fill calls
 * ResetCountJump, which dispatches visitors to the free points in use; each Jumped uses up one
 * landing, and the last one deflates the trampoline and clears all points together. A visitor that
 * finishes earlier returns its record through EndJumping, which frees that one point and
 * dispatches again. The busy flags and the visitor list must change together, since a record's
 * indexPlace is what leads back to its point.
 */
#include "park/TrampolineController.hpp"

#include "common/Random.hpp"
#include "park/TrampolineInflate.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/tween/TweenManager.hpp"
#include "visitors/IVisitor.hpp"

#include <algorithm>
#include <utility>

void TrampolineController::onCreated()
{
    trampolineInflate = GetComponent<TrampolineInflate>();
    // Read before the scale is set to 0: both BuyTrampoline and StandBought grow back to this
    // value.
    defaultScale = transform().LocalScale();
    transform().SetLocalScale(Vec3(0, 0, 0));
}

Vec3 TrampolineController::PositionTrampoline() const
{
    return transform().Position();
}

void TrampolineController::ResetCountJump()
{
    // Restored before the dispatch, which does nothing while the count is 0.
    currentCountJump = countJump;
    GoToJumping();
}

bool TrampolineController::TryGoToJumping()
{
    return GoToJumping();
}

bool TrampolineController::GoToJumping()
{
    if (!isActive || currentCountJump == 0)
        return false;
    // A level without a visitor spawner has nobody waiting.
    IVisitorQueue* queue = visitorCreator.Get();
    if (!queue)
        return false;
    bool result = false;
    // The end is inclusive: indexPointJump 2 means points 0, 1 and 2 are tried, lowest first. Busy
    // points are skipped, so visitors already jumping stay where they are.
    for (int i = 0; i <= indexPointJump; ++i)
    {
        TrampolinePosition& point = pointsJump[static_cast<size_t>(i)];
        if (point.isBusy)
            continue;
        Ref<IVisitor> visitor = queue->GetVisitor();
        if (!visitor)
            return false;
        // One shared record goes both into the list and to the visitor, so EndJumping can later
        // find it by identity. The list and the busy flag are updated before GoJump, so a call
        // back from the visitor would find them complete.
        auto data = std::make_shared<VisitorData>();
        data->visitor = visitor;
        data->indexPlace = i;
        visitors.push_back(data);
        point.isBusy = true;
        visitor->GoJump(startPosition->Position(), point.transform->Position(), data, *this);
        result = true;
    }
    return result;
}

void TrampolineController::Jumped()
{
    --currentCountJump;
    if (currentCountJump != 0)
        return;
    // Ends the claim made in GetPosition, so a worker can choose this trampoline again now that
    // its air is used up.
    isMoveAI = false;
    if (TrampolineInflate* inflate = trampolineInflate.Get())
        inflate->DeflateTrampoline();
    // Taken out first: a visitor that hands its record back while being sent off finds nothing
    // left to remove.
    std::vector<VisitorDataPtr> leaving = std::move(visitors);
    visitors.clear();
    for (const VisitorDataPtr& data : leaving)
    {
        // Points are freed without a new dispatch: the count is 0 here, so the next visitors wait
        // for ResetCountJump.
        pointsJump[static_cast<size_t>(data->indexPlace)].isBusy = false;
        const Vec3 spot = RandomExitPosition();
        if (IVisitor* visitor = data->visitor.Get())
            visitor->EndJump(spot, exitPosition);
    }
}

void TrampolineController::EndJumping(VisitorDataPtr visitor)
{
    if (!visitor)
        return;
    const Vec3 spot = RandomExitPosition();
    if (IVisitor* v = visitor->visitor.Get())
        v->EndJump(spot, exitPosition);
    // The point is freed and the record removed before the dispatch, so the next visitor in the
    // queue can take this very place while landings remain.
    pointsJump[static_cast<size_t>(visitor->indexPlace)].isBusy = false;
    std::erase(visitors, visitor);
    GoToJumping();
}

void TrampolineController::AnimStartJump()
{
    trampolineInflate->StartAnimJumping();
}

float TrampolineController::GetPrecentInflate() const
{
    return trampolineInflate->GetPrecent();
}

Vec3 TrampolineController::GetPosition()
{
    isMoveAI = true;
    if (platform::Transform* spot = positionForAI.Get())
        return spot->Position();
    return transform().Position();
}

// With 3 points the index goes from 0 to 1 to 2, and the third call returns false.
bool TrampolineController::TryUpgradePointsJump()
{
    if (indexPointJump == static_cast<int>(pointsJump.size()) - 1)
        return false;
    ++indexPointJump;
    return true;
}

void TrampolineController::BuyTrampoline()
{
    GetEngine().Audio().Play("TrampolineBought", transform().Position());
    auto& tweens = GetEngine().Tweens();
    platform::Transform& self = transform();
    // Three steps, 0.5 s in all. With a multiplierBounce of 1.2 the scale runs from 0 to 1.2, back
    // to 0.8 and then to 1 times the designed scale. The effect appears at the peak, after the
    // first step.
    tweens.Sequence()
        .Append(tweens.Scale(self, defaultScale * multiplierBounce, 0.3f)
                    .OnComplete(
                        [this]
                        {
                            if (!particle)
                                return;
                            if (platform::GameObject* effect = platform::Instantiate(GetScene(), particle))
                                effect->transform().SetPosition(transform().Position());
                        }))
        .Append(tweens.Scale(self, defaultScale * 0.8f, 0.1f))
        .Append(tweens.Scale(self, defaultScale, 0.1f))
        .SetLink(this)
        .OnComplete(
            [this]
            {
                // Both flags are set only when the animation is over, so no air is accepted and no
                // visitor called before that. They precede OnBought so that its listeners see an
                // active trampoline.
                isActive = true;
                if (TrampolineInflate* inflate = trampolineInflate.Get())
                    inflate->IsActive = true;
                OnBought.Invoke();
            })
        .Play();
}

void TrampolineController::StandBought()
{
    // Needs the scale stored by onCreated, so it must not be called earlier.
    transform().SetLocalScale(defaultScale);
    isActive = true;
    if (TrampolineInflate* inflate = trampolineInflate.Get())
        inflate->IsActive = true;
}

Vec3 TrampolineController::GetPositionCoinDrop() const
{
    return positionDropCoin->Position();
}

// Drawn separately for each departing visitor, so a group sent away together can spread over
// several spots.
Vec3 TrampolineController::RandomExitPosition() const
{
    const int count = static_cast<int>(exitTrampoline.size());
    if (count == 0)
        return transform().Position();
    // The upper bound is exclusive and one short: the last spot is only used when it is the only one.
    const int index = Random::Global().Range(0, count - 1);
    return exitTrampoline[static_cast<size_t>(index)]->Position();
}
