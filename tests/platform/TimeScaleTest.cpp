// The engine's time scale: at 0 the game's clock, its physics steps, its timed waits and its
// tweens stand still while every hook and the unscaled clock go on; back at 1 all resume.
#include "EngineFixture.hpp"

#include "platform/routines/Routine.hpp"
#include "platform/tween/TweenManager.hpp"

#include <cmath>
#include <limits>

using namespace platform;

namespace
{
struct Counter : Component
{
    int frames = 0, steps = 0;
    bool waited = false;
    void onFrame() override { ++frames; }
    void onPhysicsStep() override { ++steps; }
};

Routine WaitHalfASecond(Counter* c)
{
    co_await Seconds(0.5f);
    c->waited = true;
}

class TimeScale : public testing_support::EngineTest
{
};

TEST_F(TimeScale, ZeroStandsTheGameStillAndTheHooksRunOn)
{
    auto& counter = Make("c").AddComponent<Counter>();
    float value = 0;
    engine.Tweens().To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f);
    Frames(1);
    counter.StartRoutine(WaitHalfASecond(&counter));
    Frames(4);
    const int frames = counter.frames, steps = counter.steps;
    const double time = engine.Time().time;
    const float tweened = value;

    engine.SetTimeScale(0);
    EXPECT_EQ(engine.Time().timeScale, 1) << "from the next frame on";
    Frames(50);
    EXPECT_EQ(engine.Time().timeScale, 0);
    EXPECT_EQ(engine.Time().time, time);
    EXPECT_EQ(engine.Time().deltaTime, 0);
    EXPECT_FLOAT_EQ(engine.Time().unscaledDeltaTime, Dt);
    EXPECT_NEAR(engine.Time().unscaledTime, time + 50 * Dt, 1e-6);
    EXPECT_EQ(counter.steps, steps);
    EXPECT_EQ(counter.frames, frames + 50);
    EXPECT_FALSE(counter.waited);
    EXPECT_EQ(value, tweened);

    engine.SetTimeScale(1);
    Frames(25);
    EXPECT_TRUE(counter.waited);
    EXPECT_GT(counter.steps, steps);
    EXPECT_GT(value, tweened);

    // What cannot be a scale stands the game still rather than running it backwards or away.
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        engine.SetTimeScale(bad);
        EXPECT_EQ(engine.TimeScale(), 0);
    }
}
} // namespace
