// Pumps, trampolines and purchase zones built in code, with fakes for what other subsystems
// provide: a character's air, visitors and their queue, a player, the level controller's coins.
#pragma once

#include "../platform/EngineFixture.hpp"

#include "characters/BaseCharacterController.hpp"
#include "characters/IInflateController.hpp"
#include "characters/PlayerController.hpp"
#include "flow/GameController.hpp"
#include "flow/PanelGame.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "flow/UIController.hpp"
#include "park/TrampolineController.hpp"
#include "park/TrampolineInflate.hpp"
#include "platform/animation/Animator.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/tween/TweenManager.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"
#include "visitors/IVisitor.hpp"
#include "visitors/IVisitorQueue.hpp"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace park_test
{
using namespace platform;

// A character's air: records what the pump hands in, and hands out at most `perTake` of its
// `air` (capacity units) each time a trampoline asks.
struct FakeInflate : Component, IInflateController
{
    std::vector<float> inflated;
    std::vector<float> offered;
    float air = 0;
    float perTake = 1;

    void SetCharacterController(BaseCharacterController*) override {}
    void Inflate(float precent) override { inflated.push_back(precent); }
    float GetInflate(float precent) override
    {
        offered.push_back(precent);
        const float taken = std::min(air, perTake);
        air -= taken;
        return taken;
    }
    float GetTotalPrecent() const override { return air > 0 ? 0.5f : 0.0f; }
};

// A character whose creation wires nothing, so a test needs no movement or animation: it only
// carries its air and records the movement switches the transfers make.
struct TestCharacter : BaseCharacterController
{
    std::vector<bool> movement;

    void onCreated() override { inflateController = GetComponent<IInflateController>(); }
    void Move() override {}
    void SetCameraOffset(float) override {}
    void ActivateMovement(bool on) override { movement.push_back(on); }
};

// Recognised as the player by the zones; creation wires nothing.
struct TestPlayer : PlayerController
{
    void onCreated() override {}
};

// The level controller's coin booking as the purchase zone uses it, without the level around it.
struct TestGame : GameController
{
    void onCreated() override {}
    void onEnabled() override {}
    void onDisabled() override {}
    void onStarted() override {}
};

// Writes "<name> jumps at p<i>" and "<name> leaves by e<j>" (j from the exit spot's z) to a log.
struct FakeVisitor : Component, IVisitor
{
    std::string name;
    std::vector<std::string>* log = nullptr;
    VisitorDataPtr data;
    Vec3 start, jumpPoint, exit;

    void GoJump(Vec3 startPosition, Vec3 position, VisitorDataPtr visitorData, ITrampoline&) override
    {
        start = startPosition;
        jumpPoint = position;
        data = visitorData;
        log->push_back(name + " jumps at p" + std::to_string(visitorData->indexPlace));
    }
    void EndJump(Vec3 position, Vec3 exitPosition) override
    {
        exit = exitPosition;
        log->push_back(name + " leaves by e" + std::to_string(static_cast<int>(position.z) - 20));
    }
    void Move(Vec3) override {}
    bool isRunning() const override { return false; }
};

struct FakeQueue : Component, IVisitorQueue
{
    std::deque<Ref<IVisitor>> waiting;
    int asked = 0;

    Ref<IVisitor> GetVisitor() override
    {
        ++asked;
        if (waiting.empty())
            return nullptr;
        Ref<IVisitor> head = waiting.front();
        waiting.pop_front();
        return head;
    }
};

// A trampoline as a level builds it: the bed mesh (weight 100, empty), both components, a start
// spot, a coin-drop spot, jump points at x = 10, 11, ... and exit spots at z = 20, 21, ...
struct TrampolineRig
{
    GameObject* object = nullptr;
    TrampolineController* controller = nullptr;
    TrampolineInflate* inflate = nullptr;
    SkinnedMeshRenderer* mesh = nullptr;

    float Weight() const { return mesh->GetBlendShapeWeight(0); }
};

class ParkTest : public testing_support::EngineTest
{
protected:
    ~ParkTest() override { engine.Shutdown(); }

    TweenManager& tweens() { return engine.Tweens(); }

    Transform& Spot(const std::string& name, Vec3 position, Transform* parent = nullptr)
    {
        GameObject& o = Make(name, parent);
        o.transform().SetPosition(position);
        return o.transform();
    }

    TrampolineRig MakeTrampoline(int points = 3, int exits = 2, Vec3 scale = {2, 2, 2})
    {
        TrampolineRig rig;
        GameObject& o = Make("Trampoline");
        o.SetActive(false); // companions find each other on creation
        o.transform().SetLocalScale(scale);
        rig.object = &o;
        rig.mesh = &o.AddComponent<SkinnedMeshRenderer>();
        rig.mesh->SetMesh("trampolineBed");
        rig.mesh->SetBlendShapeWeight(0, 100);
        rig.inflate = &o.AddComponent<TrampolineInflate>();
        rig.inflate->capacity = 10;
        rig.inflate->durationPump = 0.1f;
        rig.inflate->durationInflateTrampoline = 0.2f;
        rig.inflate->tickPrecentPumpAir = 0.25f;
        rig.controller = &o.AddComponent<TrampolineController>();
        TrampolineController& c = *rig.controller;
        c.multiplierBounce = 1.2f;
        c.countJump = 4;
        c.startPosition = &Spot("Start", {0, 0, 5});
        c.positionDropCoin = &Spot("Drop", {0, 0, -5});
        for (int i = 0; i < points; ++i)
            c.pointsJump.push_back({&Spot("Point", {10.0f + static_cast<float>(i), 0, 0}), false});
        for (int i = 0; i < exits; ++i)
            c.exitTrampoline.push_back(&Spot("Exit", {0, 0, 20.0f + static_cast<float>(i)}));
        c.SetExitPosition({100, 0, 0});
        o.SetActive(true);
        return rig;
    }

    // Bought and full: open for visitors, with `queue` as its spawner.
    void Open(TrampolineRig& rig, FakeQueue& queue)
    {
        rig.controller->SetVisitorCreator(&queue);
        rig.controller->isActive = true;
        rig.inflate->IsActive = true;
        rig.inflate->currentCapacity = rig.inflate->capacity;
    }

    FakeQueue& Queue() { return Make("Queue").AddComponent<FakeQueue>(); }
    FakeVisitor& Visitor(FakeQueue& queue, const std::string& name)
    {
        FakeVisitor& v = Make(name).AddComponent<FakeVisitor>();
        v.name = name;
        v.log = &trace;
        queue.waiting.push_back(&v);
        return v;
    }
    FakeInflate& Air(const std::string& name = "Air") { return Make(name).AddComponent<FakeInflate>(); }

    // A character with a collider, its air and a test controller.
    TestCharacter& Character(const std::string& name, float air = 0)
    {
        GameObject& o = Make(name);
        o.AddComponent<SphereCollider>().SetRadius(0.3f);
        o.AddComponent<FakeInflate>().air = air;
        return o.AddComponent<TestCharacter>();
    }
    Collider& Player(const std::string& name = "Player")
    {
        GameObject& o = Make(name);
        auto& c = o.AddComponent<SphereCollider>();
        c.SetRadius(0.3f);
        o.AddComponent<TestPlayer>();
        return c;
    }
    Collider& Bystander(const std::string& name = "Visitor")
    {
        auto& c = Make(name).AddComponent<SphereCollider>();
        c.SetRadius(0.3f);
        return c;
    }

    // A level controller holding `coins`, with the game panel's coin counter.
    TestGame& Game(int coins)
    {
        GameObject& panel = Make("PanelGame");
        panel.AddComponent<CanvasGroup>();
        panel.AddComponent<Animator>();
        PanelGame& game = panel.AddComponent<PanelGame>();
        game.textCountCoins = &Make("Coins", &panel.transform()).AddComponent<Text>();
        GameObject& ui = Make("UI");
        ui.AddComponent<UIController>().panelGame = &game;
        GameObject& level = Make("Level");
        level.SetActive(false);
        PlayerPrefsController& prefs = level.AddComponent<PlayerPrefsController>();
        TestGame& controller = level.AddComponent<TestGame>();
        controller.uiController = ui.GetComponent<UIController>();
        controller.playerPrefsController = &prefs;
        level.SetActive(true);
        prefs.countCoin = coins;
        return controller;
    }
};
} // namespace park_test
