/*
 * Turns an argument kind into a new, empty argument asset by way of the class linked to it.
 */
#include "framework/VisualPrototyping/VisualActionArgumentFactory.hpp"

#include "framework/VisualPrototyping/VisualActionExtensions.hpp"

namespace Wren_Framework::VisualPrototyping
{
std::shared_ptr<VisualActionArgument> VisualActionArgumentFactory::GetElement(EnumValue visualArgumentType)
{
    // As throws std::bad_cast for a value of another enumeration, before any lookup.
    const VisualActionArgumentClass* linked =
        VisualActionExtensions::GetLinkedArgumentType(visualArgumentType.As<VisualActionArgType>());
    if (!linked)
        return nullptr;
    // create returns a plain Asset pointer; the cast gives null if the object is no argument.
    return std::dynamic_pointer_cast<VisualActionArgument>(linked->create());
}
} // namespace Wren_Framework::VisualPrototyping
