// A container of argument assets, read by position and type.
//
//     int count = args->GetArgumentValueAs<int>(0);
#pragma once

#include "framework/VisualPrototyping/VisualActionArgument.hpp"
#include "platform/assets/Asset.hpp"

#include <any>
#include <memory>
#include <string_view>
#include <vector>

namespace Wren_Framework::VisualPrototyping
{
class VisualActionArgs : public platform::Asset
{
public:
    // Where a designer's tools file new containers.
    static constexpr std::string_view CreateFileName = "New Visual Action Arguments";
    static constexpr std::string_view CreateMenuName = "Custom Objects/Visual Prototyping/Arguments";

    std::vector<std::shared_ptr<VisualActionArgument>> args;

    // The value of args[index] as a T: std::out_of_range for an index outside `args`,
    // std::invalid_argument for a place without an argument asset, std::bad_any_cast for a value of
    // another type; an empty value gives T{}.
    template <class T>
    T GetArgumentValueAs(int index) const
    {
        std::any value = ArgumentValueAt(index);
        if (!value.has_value())
            return T{};
        return std::any_cast<T>(value);
    }

private:
    std::any ArgumentValueAt(int index) const;
};
} // namespace Wren_Framework::VisualPrototyping
