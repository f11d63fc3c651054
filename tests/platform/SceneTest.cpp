#include "platform/scene/Scene.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/routines/RoutineScheduler.hpp"

#include <gtest/gtest.h>

using namespace platform;

namespace
{
std::vector<std::string>* gLog = nullptr;
struct Recorder : Component
{
    std::vector<std::string>* log = gLog;
    std::string tag = "a";
    void onCreated() override { log->push_back(tag + ".created"); }
    void onEnabled() override { log->push_back(tag + ".enabled"); }
    void onStarted() override { log->push_back(tag + ".started"); }
    void onFrame() override { log->push_back(tag + ".frame"); }
    void onDisabled() override { log->push_back(tag + ".disabled"); }
};

Routine Count(int* n)
{
    while (true)
    {
        ++*n;
        co_await NextFrame();
    }
}
} // namespace

TEST(Scene, Smoke)
{
    Engine engine;
    std::vector<std::string> log;
    gLog = &log;
    GameObject& o = engine.GetScene().CreateObject("a");
    auto& r = o.AddComponent<Recorder>();
    engine.Frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.created", "a.enabled", "a.started", "a.frame"}));
    int n = 0;
    RoutineHandle h = r.StartRoutine(Count(&n));
    EXPECT_EQ(n, 1);
    engine.Frame(0.02f);
    EXPECT_EQ(n, 2);
    r.StopRoutine(h);
    engine.Frame(0.02f);
    EXPECT_EQ(n, 2);
    Ref<Recorder> ref(&r);
    engine.GetScene().Destroy(&o);
    EXPECT_TRUE(ref);
    engine.Frame(0.02f);
    EXPECT_FALSE(ref);
}
