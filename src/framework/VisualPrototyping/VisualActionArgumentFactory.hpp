// Makes a new argument asset of a given kind.
//
//     VisualActionArgumentFactory factory;
//     auto color = factory.GetElement(VisualActionArgType::Color); // a VisualActionColorArgument
#pragma once

#include "framework/IFactory.hpp"
#include "framework/VisualPrototyping/VisualActionArgument.hpp"

#include <memory>

namespace Wren_Framework::VisualPrototyping
{
class VisualActionArgumentFactory : public IFactory<VisualActionArgument>
{
public:
    // `visualArgumentType` must be a VisualActionArgType (std::bad_cast otherwise, and
    // std::invalid_argument for a value outside it). Null if the linked class is not an argument.
    std::shared_ptr<VisualActionArgument> GetElement(EnumValue visualArgumentType) override;
};
} // namespace Wren_Framework::VisualPrototyping
