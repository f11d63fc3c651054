/*
 * Resolves an argument kind to its class through a table fixed at compile time. A row points to an
 * annotation, which points to a class record holding the registered name, the type_info and a
 * creation function; lookups scan the rows in order.
 */
#include "framework/VisualPrototyping/VisualActionExtensions.hpp"

#include "framework/CurrentEngine.hpp"
#include "framework/VisualPrototyping/VisualActionArgument.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/loop/Engine.hpp"

#include <array>
#include <stdexcept>
#include <string>

namespace Wren_Framework::VisualPrototyping
{
namespace
{
// Returns the base type so that every instantiation fits the same function pointer in the class
// record. With no engine, or with T unregistered, a plain object is made instead.
template <class T>
std::shared_ptr<platform::Asset> CreateArgument()
{
    // Made through the registry where it can be, so the asset reports its type name.
    if (platform::Engine* engine = CurrentEngine())
        if (engine->Assets().Types().Find<T>())
            return engine->Assets().CreateAsset<T>();
    return std::make_shared<T>();
}

// Variable templates have static storage, so their addresses can be used in constant expressions
// and the pointers handed out stay valid for the whole run.
template <class T>
constexpr VisualActionArgumentClass ClassOf{T::RegisteredName, &typeid(T), &CreateArgument<T>};

template <class T>
constexpr LinkedVisualActionArgumentTypeAttribute LinkTo{ClassOf<T>};

using Member = VisualActionExtensions::Member;
// A new enumerator needs a row here, or looking it up throws. The size must grow with the rows:
// spare elements would be zero-filled entries with a null link.
constexpr std::array<Member, 7> members{{
    {VisualActionArgType::Int, "Int", &LinkTo<VisualActionIntArgument>},
    {VisualActionArgType::Float, "Float", &LinkTo<VisualActionFloatArgument>},
    {VisualActionArgType::Bool, "Bool", &LinkTo<VisualActionBoolArgument>},
    {VisualActionArgType::String, "String", &LinkTo<VisualActionStringArgument>},
    {VisualActionArgType::Vector3, "Vector3", &LinkTo<VisualActionVector3Argument>},
    {VisualActionArgType::Vector2, "Vector2", &LinkTo<VisualActionVector2Argument>},
    {VisualActionArgType::Color, "Color", &LinkTo<VisualActionColorArgument>},
}};
} // namespace

std::span<const VisualActionExtensions::Member> VisualActionExtensions::Members()
{
    return members;
}

const VisualActionArgumentClass*
VisualActionExtensions::GetLinkedArgumentType(VisualActionArgType visualActionArgType)
{
    for (const Member& m : members)
        if (m.value == visualActionArgType)
            return m.linked ? m.linked->linkedArgumentType : nullptr;
    throw std::invalid_argument("VisualActionArgType has no member with value " +
                                std::to_string(static_cast<int32_t>(visualActionArgType)));
}
} // namespace Wren_Framework::VisualPrototyping
