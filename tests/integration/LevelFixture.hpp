// The real assets loaded headless and played through the input path: input scripts replayed
// frame by frame, and a closed-loop driver that steers the player towards a spot by pushing the
// gamepad stick the way a script does, one event per frame.
#pragma once

#include "app/App.hpp"
#include "characters/BaseCharacterController.hpp"
#include "characters/IInflateController.hpp"
#include "characters/PlayerController.hpp"
#include "economy/UpgradeController.hpp"
#include "flow/GameController.hpp"
#include "flow/PanelGame.hpp"
#include "flow/PanelStartGame.hpp"
#include "flow/PanelWin.hpp"
#include "flow/UIController.hpp"
#include "park/TrampolineBuy.hpp"
#include "park/TrampolineController.hpp"
#include "park/TrampolineInflate.hpp"
#include "platform/animation/Animator.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace level_test
{
using namespace platform;

class LevelTest : public ::testing::Test
{
protected:
    static constexpr float Dt = 1.0f / 60;

    // Before the engine: its shutdown still logs.
    LogCapture log;
    Engine engine{RealAssets()};

    LevelTest() { RegisterGameTypes(engine); }

    static EngineOptions RealAssets()
    {
        EngineOptions o;
        o.assetsDir = TP_SOURCE_ASSETS;
        return o; // preferences in memory
    }

    Scene& scene() { return engine.GetScene(); }
    double Now() const { return engine.Time().time; }

    void Frame() { engine.Frame(Dt); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Runs frames until `done` holds (checked before each frame); false on running out of time,
    // which counts paused frames too.
    bool RunUntil(const std::function<bool()>& done, double seconds)
    {
        const double end = engine.Time().unscaledTime + seconds;
        while (!done())
        {
            if (engine.Time().unscaledTime >= end)
                return false;
            Frame();
        }
        return true;
    }

    PlayerController& Player() { return *scene().FindObjectOfType<PlayerController>(); }
    IInflateController& PlayerAir() { return *Player().inflateController; }
    GameController& Game() { return *scene().FindObjectOfType<GameController>(); }
    UIController& UI() { return *scene().FindObjectOfType<UIController>(); }
    Transform& Named(const std::string& name)
    {
        GameObject* o = scene().Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o->transform();
    }
    TrampolineBuy& Zone(int index)
    {
        return *Named("TrampolineZone" + std::to_string(index)).gameObject().GetComponent<TrampolineBuy>();
    }
    TrampolineController& Trampoline(int index) { return *Zone(index).trampolineController; }
    TrampolineInflate& TrampolineAir(int index) { return *Trampoline(index).trampolineInflate; }
    // Where the purchase zone's volume lies: its corner markers mark its middle.
    Vec3 ZoneSpot(int index)
    {
        return Named("TrampolineZone" + std::to_string(index)).Find("Corners")->Position();
    }

    static bool Shown(const BasePanel& panel) { return panel.animator->GetBool(panel.HashAnimShow); }

    // Every warning and error logged so far, one a line: a clean run has none.
    static std::string Problems()
    {
        std::string out;
        for (const LogEntry& e : Log::Entries())
            if (e.level != LogLevel::Info)
                out += e.text + "\n";
        return out;
    }

    void Stick(Vec2 axes) { engine.Input().Push(InputEvent::Stick(axes)); }

    // Steers the player towards `target` on the ground, one stick event per frame, until `done`
    // holds (or, without one, until the player is within `radius`); then lets the stick go.
    bool SteerTo(Vec3 target, float radius, double seconds, const std::function<bool()>& done = {})
    {
        const bool reached = RunUntil(
            [&]
            {
                Vec3 to = target - Player().transform().Position();
                to.y = 0;
                if (done ? done() : to.Length() <= radius)
                    return true;
                Stick(to.Length() > 1e-4f ? Vec2(to.x, to.z).Normalized() : Vec2());
                return false;
            },
            seconds);
        Stick(Vec2());
        return reached;
    }

    UpgradeController& Upgrade() { return *scene().FindObjectOfType<UpgradeController>(); }
    // Taps to start, walks onto the upgrade pad until its panel is up, and waits for the panel's
    // show animation.
    void OpenUpgradePanel()
    {
        engine.Input().Push(InputEvent::Click("ButtonTapToStart"));
        ASSERT_TRUE(RunUntil([&] { return Player().IsActive(); }, 1));
        ASSERT_TRUE(
            SteerTo(Named("UpgradeZone").Position(), 0.3f, 20, [&] { return Upgrade().IsActivate(); }));
        RunUntil([] { return false; }, 0.6);
    }

    // Taps to start, then walks into every purchase zone in turn and stands there until it is
    // paid; returns the coins spent. The balance must cover every price.
    int BuyEveryTrampoline()
    {
        engine.Input().Push(InputEvent::Click("ButtonTapToStart"));
        EXPECT_TRUE(RunUntil([&] { return Player().IsActive(); }, 1)) << "the tap did not start the game";
        int spent = 0;
        const int count = static_cast<int>(scene().FindObjectsOfType<TrampolineBuy>().size());
        for (int i = 1; i <= count; ++i)
        {
            EXPECT_FALSE(Game().IsWon()) << "won before trampoline " << i << " was bought";
            spent += Zone(i).totalPrice;
            if (!SteerTo(ZoneSpot(i), 0.3f, 20))
                ADD_FAILURE() << engine.ActiveSceneName() << ": could not walk to zone " << i;
            else if (!RunUntil([&] { return Zone(i).price == 0; }, Zone(i).duration + 2))
                ADD_FAILURE() << engine.ActiveSceneName() << ": zone " << i << " still asks "
                              << Zone(i).price;
        }
        return spent;
    }
};
} // namespace level_test
