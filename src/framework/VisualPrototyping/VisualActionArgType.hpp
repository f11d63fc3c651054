// The kinds of argument asset, each linked to the argument class it stands for.
//
// The link is a fixed table, one entry per member, read by VisualActionExtensions:
//     Int -> VisualActionIntArgument, Float -> VisualActionFloatArgument, Bool, String, Vector3,
//     Vector2, Color likewise.
#pragma once

#include "platform/assets/Asset.hpp"

#include <cstdint>
#include <memory>
#include <string_view>
#include <typeinfo>

namespace Wren_Framework::VisualPrototyping
{
enum class VisualActionArgType : int32_t
{
    Int = 0,
    Float = 1,
    Bool = 2,
    String = 3,
    Vector3 = 4,
    Vector2 = 5,
    Color = 6,
};

// A class reference: which argument class, by its registered name and its C++ type, and how to
// make a new one.
struct VisualActionArgumentClass
{
    std::string_view name;
    const std::type_info* type;
    // A new settings asset of the class, registered under `name` when the current engine's
    // registry knows it.
    std::shared_ptr<platform::Asset> (*create)();

    template <class T>
    bool Is() const
    {
        return *type == typeid(T);
    }
    bool operator==(const VisualActionArgumentClass& other) const { return *type == *other.type; }
};

// The annotation that links an enumeration member to its argument class.
struct LinkedVisualActionArgumentTypeAttribute
{
    const VisualActionArgumentClass* linkedArgumentType;

    constexpr explicit LinkedVisualActionArgumentTypeAttribute(const VisualActionArgumentClass& linked)
        : linkedArgumentType(&linked)
    {
    }
};
} // namespace Wren_Framework::VisualPrototyping
