/*
 * Collects stateless helpers that work on the objects handed in. The mouse ray is the exception:
 * it takes camera, pointer and physics from the current engine, and gives up at the first one it
 * cannot get.
 */
#include "framework/Utilities.hpp"

#include "common/Random.hpp"
#include "framework/CurrentEngine.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Transform.hpp"

namespace Wren_Framework
{
void Utilities::CastRayAtMousePosition(const std::function<void(const platform::RaycastHit&)>& rayAction,
                                       uint32_t targetMask)
{
    platform::Engine* engine = CurrentEngine();
    if (!engine)
        return;
    platform::Camera* camera = platform::Camera::Main(*engine);
    if (!camera)
        return;
    const platform::Ray ray = camera->ScreenPointToRay(engine->Input().PointerPosition());
    // The hit lives only for this statement, so rayAction must copy what it wants to keep.
    if (auto hit = engine->Physics().Raycast(ray.origin, ray.direction, platform::PhysicsWorld::Infinity,
                                             targetMask))
        rayAction(*hit);
}

// A child's whole subtree is searched before its next sibling: with children A and Eye, where A
// also has a child Eye, the one under A is returned. Null when no name matches.
platform::Transform* Utilities::RecursiveFindChild(const platform::Transform& parent,
                                                   const std::string& childName)
{
    for (platform::Transform* child : parent.Children())
    {
        if (child->gameObject().Name() == childName)
            return child;
        if (platform::Transform* found = RecursiveFindChild(*child, childName))
            return found;
    }
    return nullptr;
}

// Direct children only, as a separate list of pointers that does not follow later changes to the
// hierarchy.
std::vector<platform::Transform*> Utilities::GetChildren(const platform::Transform& parent)
{
    return {parent.Children().begin(), parent.Children().end()};
}

void Utilities::EnableForces(platform::Rigidbody& rb)
{
    rb.SetKinematic(false);
    rb.useGravity = true;
}

void Utilities::DisableForces(platform::Rigidbody& rb)
{
    rb.SetKinematic(true);
    rb.useGravity = false;
}

double Utilities::NextDouble(Random& rng, double minValue, double maxValue)
{
    // 32 random bits scaled into [0, 1): 1 itself is never reached.
    const double unit = rng.NextU32() * (1.0 / 4294967296.0);
    // Bounds 2 and 6 with unit 0.5 give 4; reversed to 6 and 2, unit 0 gives 6 and larger units
    // move down towards 2.
    return (maxValue - minValue) * unit + minValue;
}

void Utilities::TODO()
{
    throw NotImplementedError();
}

void Utilities::TODO(const std::string& message)
{
    throw NotImplementedError(message);
}
} // namespace Wren_Framework
