/*
 * Checks a position in the argument list and fetches the untyped value there, which
 * GetArgumentValueAs then casts.
 */
#include "framework/VisualPrototyping/VisualActionArgs.hpp"

#include <stdexcept>
#include <string>

namespace Wren_Framework::VisualPrototyping
{
std::any VisualActionArgs::ArgumentValueAt(int index) const
{
    // With three arguments, 0 to 2 pass while -1 and 3 throw; this must precede the null test,
    // which indexes unchecked.
    if (index < 0 || index >= static_cast<int>(args.size()))
        throw std::out_of_range("argument index " + std::to_string(index) + " is outside the " +
                                std::to_string(args.size()) + " arguments of " + Name());
    if (!args[index])
        throw std::invalid_argument("argument " + std::to_string(index) + " of " + Name() + " is not set");
    return args[index]->GetArgumentValue();
}
} // namespace Wren_Framework::VisualPrototyping
