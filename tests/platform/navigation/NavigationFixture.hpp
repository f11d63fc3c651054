// Builds floors, obstacles and agents in code, builds the mesh and steps frames.
#pragma once

#include "../EngineFixture.hpp"

#include "platform/navigation/Navigation.hpp"
#include "platform/physics/Physics.hpp"

#include <functional>
#include <string>

namespace testing_support
{
class NavigationTest : public EngineTest
{
protected:
    platform::NavigationSystem& nav() { return engine.Navigation(); }

    // A box floor whose top face is at height `top`.
    platform::BoxCollider& Floor(Vec3 center, Vec3 size, float top = 0)
    {
        platform::GameObject& o = Make("floor");
        o.transform().SetPosition({center.x, top - 0.5f, center.z});
        auto& c = o.AddComponent<platform::BoxCollider>();
        c.SetSize({size.x, 1, size.z});
        c.isWalkable = true;
        return c;
    }
    // A box standing on the floor, turned `yaw` degrees about the vertical.
    platform::BoxCollider& Wall(Vec3 center, Vec3 size, float yaw = 0)
    {
        platform::GameObject& o = Make("wall");
        o.transform().SetPosition({center.x, size.y * 0.5f, center.z});
        o.transform().SetEulerAngles({0, yaw, 0});
        auto& c = o.AddComponent<platform::BoxCollider>();
        c.SetSize(size);
        c.isObstacle = true;
        return c;
    }
    platform::NavMeshAgent& Agent(Vec3 position, const std::string& name = "agent")
    {
        platform::GameObject& o = Make(name);
        o.transform().SetPosition(position);
        return o.AddComponent<platform::NavMeshAgent>();
    }
    // Steps frames until `done` holds or `seconds` of frame time have passed; calls `each` after
    // every frame. Returns whether `done` held.
    bool RunUntil(const std::function<bool()>& done, float seconds,
                  const std::function<void()>& each = nullptr)
    {
        for (float t = 0; t < seconds; t += Dt)
        {
            engine.Frame(Dt);
            if (each)
                each();
            if (done())
                return true;
        }
        return false;
    }
    static Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }
};
} // namespace testing_support
