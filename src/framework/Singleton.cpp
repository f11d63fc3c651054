#include "framework/Singleton.hpp"

#include "platform/assets/Registry.hpp"

namespace Wren_Framework::detail
{
std::string ShortTypeName(const std::type_info& type)
{
    std::string name = platform::DemangledName(type);
    // Only the qualification of the type itself goes, not that of template arguments.
    const size_t colon = name.rfind("::", name.find('<'));
    return colon == std::string::npos ? name : name.substr(colon + 2);
}
} // namespace Wren_Framework::detail
