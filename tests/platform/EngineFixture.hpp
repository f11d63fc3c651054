// A small engine fixture: build objects in code, step frames with a fixed time, read a trace.
#pragma once

#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/routines/RoutineScheduler.hpp"
#include "platform/scene/Scene.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support
{
class EngineTest : public ::testing::Test
{
protected:
    static constexpr float Dt = 0.02f;

    // Declared before the engine: its shutdown still runs hooks that write to them.
    platform::LogCapture log;
    std::vector<std::string> trace;
    platform::Engine engine;

    platform::Scene& scene() { return engine.GetScene(); }
    platform::GameObject& Make(const std::string& name, platform::Transform* parent = nullptr)
    {
        return scene().CreateObject(name, parent);
    }
    void Frames(int n, float dt = Dt)
    {
        for (int i = 0; i < n; ++i)
            engine.Frame(dt);
    }
    void Note(const std::string& s) { trace.push_back(s); }
    std::vector<std::string> Take()
    {
        std::vector<std::string> t;
        t.swap(trace);
        return t;
    }
};

using Trace = std::vector<std::string>;
} // namespace testing_support
