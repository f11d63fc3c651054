// An engine with one scene object, stepped with a fixed frame time, and a float property that a
// test tweens and watches.
#pragma once

#include "platform/loop/Engine.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Scene.hpp"
#include "platform/tween/TweenManager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tween_test
{
using namespace platform;

class TweenFixture : public ::testing::Test
{
protected:
    Engine engine;
    TweenManager& tweens = engine.Tweens();
    GameObject& object = engine.GetScene().CreateObject("tweened");
    float value = 0;
    int sets = 0; // setter calls, to see whether a tween still runs
    std::vector<std::string> log;

    void Frames(int n, float dt = 0.1f)
    {
        for (int i = 0; i < n; ++i)
            engine.Frame(dt);
    }

    // A linear tween of `value`.
    TweenBuilder ValueTo(float end, float duration)
    {
        return tweens
            .To([this] { return value; },
                [this](float v)
                {
                    value = v;
                    ++sets;
                },
                end, duration)
            .SetEase(Ease::Linear);
    }

    std::function<void()> Note(std::string text)
    {
        return [this, text] { log.push_back(text); };
    }
};
} // namespace tween_test
