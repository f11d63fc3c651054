// Builds colliders and bodies in code and records the volume events they hear, tagged with
// the physics step they arrived in ("zone.enter(ball)@8").
#pragma once

#include "../EngineFixture.hpp"

#include "platform/physics/Physics.hpp"

#include <string>
#include <vector>

namespace testing_support
{
// Stays silent until out is set, which happens only after AddComponent has returned. It does not
// own the list, so the list must outlive it.
struct Recorder : platform::Component
{
    std::string tag = "?";
    std::vector<std::string>* out = nullptr;

    void Say(const char* what, platform::Collider& other)
    {
        if (out)
            out->push_back(tag + "." + what + "(" + other.gameObject().Name() + ")@" +
                           std::to_string(GetEngine().Time().physicsStepCount));
    }
    void onVolumeEnter(platform::Collider& other) override { Say("enter", other); }
    void onVolumeStay(platform::Collider& other) override { Say("stay", other); }
    void onVolumeExit(platform::Collider& other) override { Say("exit", other); }
};

class PhysicsTest : public EngineTest
{
protected:
    // Tearing the scene down ends overlaps, and recorders still write to the trace.
    ~PhysicsTest() override { engine.Shutdown(); }

    platform::PhysicsWorld& world() { return engine.Physics(); }

    // The position is in world space even under a parent: it is set after Make has attached the
    // object. For an offset from the parent, use SetLocalPosition instead.
    platform::GameObject& At(const std::string& name, Vec3 position, platform::Transform* parent = nullptr)
    {
        platform::GameObject& o = Make(name, parent);
        o.transform().SetPosition(position);
        return o;
    }
    // The size is the full edge length: a box of size 1 at x = 5 has its near face at 4.5.
    platform::BoxCollider& AddBox(platform::GameObject& o, Vec3 size, bool trigger = false)
    {
        auto& c = o.AddComponent<platform::BoxCollider>();
        c.SetSize(size);
        c.SetTrigger(trigger);
        return c;
    }
    platform::SphereCollider& AddSphere(platform::GameObject& o, float radius, bool trigger = false)
    {
        auto& c = o.AddComponent<platform::SphereCollider>();
        c.SetRadius(radius);
        c.SetTrigger(trigger);
        return c;
    }
    // The height includes both caps: radius 0.5 and height 3 reach 1.5 above and below the centre,
    // with the cap centres at 1 and -1.
    platform::CapsuleCollider& AddCapsule(platform::GameObject& o, float radius, float height,
                                          bool trigger = false)
    {
        auto& c = o.AddComponent<platform::CapsuleCollider>();
        c.SetRadius(radius);
        c.SetHeight(height);
        c.SetTrigger(trigger);
        return c;
    }
    // Gravity is on by default, so a test that wants a steady drift passes false and sets velocity
    // on the returned body. A kinematic body ignores both and moves only by its transform.
    platform::Rigidbody& AddBody(platform::GameObject& o, bool gravity = true, bool kinematic = false)
    {
        auto& b = o.AddComponent<platform::Rigidbody>();
        b.useGravity = gravity;
        b.SetKinematic(kinematic);
        return b;
    }
    Recorder& Record(platform::GameObject& o, const std::string& tag)
    {
        auto& r = o.AddComponent<Recorder>();
        r.tag = tag;
        r.out = &trace;
        return r;
    }
    // The same counter that Say appends after "@", so expected trace entries can be built from it.
    uint64_t StepCount() { return engine.Time().physicsStepCount; }
};
} // namespace testing_support
