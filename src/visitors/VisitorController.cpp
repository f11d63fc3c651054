#include "visitors/VisitorController.hpp"

#include "common/Random.hpp"
#include "economy/ICoin.hpp"
#include "park/ITrampoline.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/tween/TweenManager.hpp"
#include "visitors/CharacterMovement.hpp"
#include "visitors/VisitorAnimation.hpp"
#include "visitors/VisitorEmotion.hpp"
#include "visitors/VisitorStats.hpp"

#include <utility>

void VisitorController::onCreated()
{
    characterMovement = GetComponent<CharacterMovement>();
    visitorAnimation = GetComponent<VisitorAnimation>();
    visitorEmotion = GetComponent<VisitorEmotion>();
    // Before the movement's start hook, which reads the speed from it.
    if (CharacterMovement* movement = characterMovement.Get())
        movement->SetSettingsCharacter(settingsCharacter);
}

void VisitorController::onPhysicsStep()
{
    if (isActive)
        visitorAnimation->Run(characterMovement->CurrentSpeed() > 0);
}

void VisitorController::Init()
{
    const int count = static_cast<int>(skins.size());
    // One short of the count: the last skin only ever shows when it is the only one.
    const int chosen = Random::Global().Range(0, count - 1);
    for (int i = 0; i < count; ++i)
        if (platform::GameObject* skin = skins[static_cast<size_t>(i)].Get())
            skin->SetActive(i == chosen);
    isActive = true;
    visitorEmotion->StartTimerAngry();
}

void VisitorController::Move(Vec3 position)
{
    characterMovement->Move(position);
}

bool VisitorController::isRunning() const
{
    return !characterMovement->IsEndRun();
}

platform::Routine VisitorController::WaitRun(std::function<void()> OnEnd)
{
    while (!characterMovement->IsEndRun())
        co_await platform::NextFrame();
    if (OnEnd)
        OnEnd();
}

void VisitorController::GoJump(Vec3 startPosition, Vec3 position, VisitorDataPtr data, ITrampoline&)
{
    visitorEmotion->StopTimeAngry();
    visitorData = std::move(data);
    characterMovement->Move(startPosition);
    moveRoutine = StartRoutine(WaitRun([this, position] { OnArrivedAtTrampoline(position); }));
}

void VisitorController::OnArrivedAtTrampoline(Vec3 position)
{
    characterMovement->ActivateMovement(false);
    GetEngine()
        .Tweens()
        .Move(transform(), position, 0.1f)
        .OnComplete(
            [this]
            {
                moveRoutine = {};
                if (isLeaving)
                    return;
                visitorAnimation->Jump(true);
                isJumping = true;
            })
        .Play();
}

void VisitorController::startJumpingTrigger(ITrampoline& trampoline)
{
    if (!isJumping)
        return;
    isJumped = true;
    ++GetEngine().Service<VisitorStats>().jumps;
    GetEngine().Audio().Play("VisitorBounce", transform().Position());
    // May send this visitor away before it returns, when the landing uses up the trampoline.
    trampoline.Jumped();
    if (coinTemplate)
        if (platform::GameObject* clone = platform::Instantiate(GetScene(), coinTemplate))
            if (ICoin* coin = clone->GetComponentInChildren<ICoin>())
                coin->Spawn(transform().Position(), trampoline.GetPositionCoinDrop());
    --countJump;
    if (countJump != 0)
    {
        trampoline.AnimStartJump();
        return;
    }
    isJumping = false;
    trampoline.EndJumping(visitorData);
}

void VisitorController::EndJump(Vec3 position, Vec3 exitPosition)
{
    visitorAnimation->Jump(false);
    // On the way out the feet may cross another trampoline's landing volume: that is no landing.
    isJumping = false;
    isLeaving = true;
    if (moveRoutine)
    {
        // Still on the way to the jump point: straight to the exit, removed there like the others.
        // Stopped through a copy: the stored handle stays, as a mark that it was dispatched.
        RoutineHandle walk = moveRoutine;
        StopRoutine(walk);
        WalkOut(exitPosition);
    }
    else
    {
        GetEngine()
            .Tweens()
            .Move(transform(), position, 0.1f)
            .OnComplete([this, exitPosition] { WalkOut(exitPosition); })
            .Play();
    }
    if (isJumped)
        visitorEmotion->ShowHappy();
    else
        visitorEmotion->ShowAngry();
}

void VisitorController::WalkOut(Vec3 exitPosition)
{
    characterMovement->ActivateMovement(true);
    characterMovement->Move(exitPosition);
    StartRoutine(WaitRun([this] { Remove(); }));
}

void VisitorController::Remove()
{
    platform::Transform* parent = transform().Parent();
    platform::GameObject& clone = parent ? parent->gameObject() : gameObject();
    // A visitor sent away twice (its last landing also emptied the trampoline) walks out twice;
    // the first arrival removes it.
    if (clone.IsDestroyPending())
        return;
    if (isJumped)
        ++GetEngine().Service<VisitorStats>().visitorsServed;
    GetScene().Destroy(&clone);
}
