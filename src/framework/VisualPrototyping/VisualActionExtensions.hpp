// Reading the links of VisualActionArgType.
#pragma once

#include "framework/VisualPrototyping/VisualActionArgType.hpp"

#include <span>
#include <string_view>

namespace Wren_Framework::VisualPrototyping
{
class VisualActionExtensions
{
public:
    // One member of the enumeration as the table declares it.
    struct Member
    {
        VisualActionArgType value;
        std::string_view name;
        // The member's annotation, or null for a member without one.
        const LinkedVisualActionArgumentTypeAttribute* linked;
    };

    // Every member, in declaration order.
    static std::span<const Member> Members();

    // The class linked to a member, or null when the member has no link. A value that is not a
    // member throws std::invalid_argument.
    static const VisualActionArgumentClass* GetLinkedArgumentType(VisualActionArgType visualActionArgType);

    VisualActionExtensions() = delete;
};
} // namespace Wren_Framework::VisualPrototyping
