// Small helpers for scene objects, rigid bodies, random numbers and unfinished code.
//
//     Utilities::CastRayAtMousePosition([](const RaycastHit& hit) { Select(hit.collider); }, Layers::Floor);
//     Transform* eye = Utilities::RecursiveFindChild(head, "Eye");   // depth first, pre-order
//     auto& rb = Utilities::Apply(body, [](Rigidbody& b) { Utilities::DisableForces(b); });
#pragma once

#include "platform/physics/PhysicsWorld.hpp"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class Random;

namespace platform
{
class Rigidbody;
class Transform;
} // namespace platform

namespace Wren_Framework
{
// What TODO throws: code reached that is still to be written.
class NotImplementedError : public std::logic_error
{
public:
    NotImplementedError() : std::logic_error("The method or operation is not implemented.") {}
    explicit NotImplementedError(const std::string& message) : std::logic_error(message) {}
};

class Utilities
{
public:
    Utilities() = delete;

    // A ray from the current engine's main camera through the pointer, of unlimited length,
    // against the layers of `targetMask`; `rayAction` gets the nearest hit. No engine, no main
    // camera or no hit: nothing happens.
    static void CastRayAtMousePosition(const std::function<void(const platform::RaycastHit&)>& rayAction,
                                       uint32_t targetMask);
    // The first descendant named exactly `childName`, depth first in child order; `parent`
    // itself is never compared.
    static platform::Transform* RecursiveFindChild(const platform::Transform& parent,
                                                   const std::string& childName);
    static std::vector<platform::Transform*> GetChildren(const platform::Transform& parent);
    // Physics-driven: not kinematic, gravity on.
    static void EnableForces(platform::Rigidbody& rb);
    // Script-driven: kinematic, gravity off.
    static void DisableForces(platform::Rigidbody& rb);
    // From `minValue` (inclusive) towards `maxValue` (exclusive); reversed bounds count downwards.
    static double NextDouble(Random& rng, double minValue, double maxValue);
    [[noreturn]] static void TODO();
    [[noreturn]] static void TODO(const std::string& message);

    template <class T, class F>
    static void With(T&& obj, F&& action)
    {
        action(obj);
    }
    // Runs `action` on `obj` and hands the same object back, for chaining.
    template <class T, class F>
    static T& Apply(T& obj, F&& action)
    {
        action(obj);
        return obj;
    }
};
} // namespace Wren_Framework
