// An engine whose data files come from memory, with helpers to load a controller and to put an
// animator on an object built in code.
#pragma once

#include "platform/animation/Animation.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace animation_test
{
using namespace platform;

inline bool InState(const Animator& a, const char* name)
{
    return a.GetCurrentStateInfo(0).IsName(name);
}

class AnimationTest : public ::testing::Test
{
protected:
    static constexpr float Dt = 0.02f;

    AnimationTest() { engine.Assets().SetFileReader(AssetDatabase::MemoryReader(files)); }

    Scene& scene() { return engine.GetScene(); }
    GameObject& Make(const std::string& name, Transform* parent = nullptr)
    {
        return scene().CreateObject(name, parent);
    }
    void Frames(int n, float dt = Dt)
    {
        for (int i = 0; i < n; ++i)
            engine.Frame(dt);
    }

    // Loads animators/<name>.json from `files`; fails the test on a load error.
    std::shared_ptr<AnimatorController> Controller(const std::string& name, const std::string& json)
    {
        const std::string path = "animators/" + name + ".json";
        files[path] = json;
        std::string error;
        auto c = engine.Assets().LoadAsset<AnimatorController>(path, error);
        EXPECT_TRUE(c) << error;
        return c;
    }
    // The load error of a controller file, or "" when it loads.
    std::string ControllerError(const std::string& json)
    {
        files["animators/Bad.json"] = json;
        std::string error;
        auto c = engine.Assets().LoadAsset<AnimatorController>("animators/Bad.json", error);
        return c ? std::string() : error;
    }

    Animator& Animate(GameObject& o, std::shared_ptr<AnimatorController> c)
    {
        Animator& a = o.AddComponent<Animator>();
        a.SetController(std::move(c));
        return a;
    }

    // Warning lines logged since the test began.
    int Warnings() const
    {
        int n = 0;
        for (const LogEntry& e : log.Entries())
            if (e.level == LogLevel::Warning)
                n += e.count;
        return n;
    }

    LogCapture log;
    std::map<std::string, std::string> files;
    Engine engine;
};
} // namespace animation_test
