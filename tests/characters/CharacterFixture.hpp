// Characters built in code on an engine that reads the real animator controllers, with fakes for
// what a character's companions and neighbours provide: a movement whose speed the test sets, an
// air store that records what pumps and trampolines ask of it, a coin.
#pragma once

#include "characters/BaseCharacterController.hpp"
#include "characters/BaseCharacterMovement.hpp"
#include "characters/CharacterAnimation.hpp"
#include "characters/IInflateController.hpp"
#include "characters/SettingsCharacter.hpp"
#include "economy/ICoin.hpp"
#include "park/PumpController.hpp"
#include "park/TrampolineInflate.hpp"
#include "platform/animation/Animation.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/routines/RoutineScheduler.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/tween/TweenManager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace characters_test
{
using namespace platform;

inline const int HashRun = Animator::StringToHash("isRun");
inline const int HashPump = Animator::StringToHash("isPump");
inline const int HashInflated = Animator::StringToHash("inflated");

// Moves when the test says so.
class FakeMovement : public BaseCharacterMovement
{
public:
    float speed = 0;
    float speedModifier = 1;
    std::vector<bool> activations;

    void SetSpeedModifier(float value) override { speedModifier = value; }
    float CurrentSpeed() const override { return speed; }
    void ActivateMovement(bool isActive) override { activations.push_back(isActive); }
};

// Air in shape fractions over four imaginary shapes: Inflate adds a quarter of what it is given,
// GetInflate takes up to a quarter of its offer and returns it in capacity units of 8.
class FakeInflate : public Component, public IInflateController
{
public:
    static constexpr float Capacity = 8;
    BaseCharacterController* controller = nullptr;
    float total = 0;
    std::vector<float> inflates;
    std::vector<float> offers;

    void SetCharacterController(BaseCharacterController* c) override { controller = c; }
    void Inflate(float precent) override
    {
        inflates.push_back(precent);
        total = std::min(1.0f, total + precent / 4);
    }
    float GetInflate(float precent) override
    {
        offers.push_back(precent);
        const float taken = std::min(total, precent / 4);
        total -= taken;
        return taken * Capacity;
    }
    float GetTotalPrecent() const override { return total; }
};

// The smallest concrete character: counts its movement steps and notes its camera offsets.
class TestCharacter : public BaseCharacterController
{
public:
    int moves = 0;
    std::vector<float> cameraOffsets;

    void Move() override { ++moves; }
    void SetCameraOffset(float precent) override { cameraOffsets.push_back(precent); }
    void ActivateMovement(bool on) override { baseCharacterMovement->ActivateMovement(on); }
};

class FakeCoin : public Component, public ICoin
{
public:
    Transform* target = nullptr;
    std::function<void(int)> endAnim;
    int pickUps = 0;

    void Spawn(Vec3, Vec3) override {}
    void PickUp(Transform& t, std::function<void(int)> cb) override
    {
        target = &t;
        endAnim = std::move(cb);
        ++pickUps;
    }
};

class CharacterTest : public ::testing::Test
{
protected:
    static constexpr float Dt = 0.02f;

    LogCapture log;
    Engine engine{[]
                  {
                      EngineOptions o;
                      o.assetsDir = TP_SOURCE_ASSETS;
                      return o;
                  }()};
    std::shared_ptr<SettingsCharacter> settings = std::make_shared<SettingsCharacter>();

    Scene& scene() { return engine.GetScene(); }
    TweenManager& tweens() { return engine.Tweens(); }
    GameObject& Make(const std::string& name, Transform* parent = nullptr)
    {
        return scene().CreateObject(name, parent);
    }
    void Frames(int n, float dt = Dt)
    {
        for (int i = 0; i < n; ++i)
            engine.Frame(dt);
    }
    void Seconds(float s) { Frames(static_cast<int>(s / Dt + 0.5f)); }
    // Frames until `done` holds; how many it took, or -1 after `limit`.
    int FramesUntil(const std::function<bool()>& done, int limit = 500)
    {
        for (int i = 1; i <= limit; ++i)
        {
            engine.Frame(Dt);
            if (done())
                return i;
        }
        return -1;
    }

    Animator& Animate(GameObject& o, const char* file)
    {
        std::string error;
        auto controller = engine.Assets().LoadAsset<AnimatorController>(file, error);
        EXPECT_TRUE(controller) << error;
        Animator& a = o.AddComponent<Animator>();
        a.SetController(controller);
        return a;
    }

    // Objects built in a batch, the way a scene load builds them: every field is set before any
    // onCreated runs.
    template <class Build>
    void Batch(Build build)
    {
        scene().BeginBatch();
        build();
        scene().EndBatch(true);
    }

    // A test character with the real animator, a fake movement and a fake air store.
    struct Character
    {
        GameObject* object = nullptr;
        TestCharacter* controller = nullptr;
        FakeMovement* movement = nullptr;
        FakeInflate* inflate = nullptr;
        CharacterAnimation* animation = nullptr;
        Animator* animator = nullptr;
    };
    Character MakeCharacter(const std::string& name = "Hero")
    {
        Character c;
        Batch(
            [&]
            {
                c.object = &Make(name);
                c.animator = &Animate(*c.object, "animators/Character.json");
                c.movement = &c.object->AddComponent<FakeMovement>();
                c.animation = &c.object->AddComponent<CharacterAnimation>();
                c.inflate = &c.object->AddComponent<FakeInflate>();
                c.controller = &c.object->AddComponent<TestCharacter>();
                c.controller->settingsCharacter = settings;
            });
        return c;
    }

    // A pump that ticks `tick` every `interval` seconds, with its own animator.
    PumpController& MakePump(float interval, float tick, Vec3 at = {3, 0, 4})
    {
        PumpController* pump = nullptr;
        Batch(
            [&]
            {
                GameObject& o = Make("Pump");
                o.transform().SetPosition(at);
                Animate(o, "animators/Pump.json");
                pump = &o.AddComponent<PumpController>();
                pump->durationPump = interval;
                pump->tickPrecentPumpAir = tick;
            });
        return *pump;
    }

    // A bought trampoline whose fill tweens never end within a test, so no jumping opens.
    TrampolineInflate& MakeTrampoline(float interval, float tick, float capacity = 8, float current = 0,
                                      Vec3 at = {0, 0, 5})
    {
        TrampolineInflate* t = nullptr;
        Batch(
            [&]
            {
                GameObject& o = Make("Trampoline");
                o.transform().SetPosition(at);
                SkinnedMeshRenderer& bed = o.AddComponent<SkinnedMeshRenderer>();
                bed.SetMesh("trampolineBed");
                t = &o.AddComponent<TrampolineInflate>();
                t->capacity = capacity;
                t->currentCapacity = current;
                t->durationPump = interval;
                t->tickPrecentPumpAir = tick;
                t->durationInflateTrampoline = 1000;
                t->IsActive = true;
            });
        return *t;
    }
};
} // namespace characters_test
