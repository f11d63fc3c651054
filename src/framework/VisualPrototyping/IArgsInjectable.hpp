// Objects that accept an argument container.
#pragma once

#include "framework/VisualPrototyping/VisualActionArgs.hpp"

#include <memory>

namespace Wren_Framework::VisualPrototyping
{
class IArgsInjectable
{
public:
    virtual ~IArgsInjectable() = default;
    virtual void InjectArgs(std::shared_ptr<VisualActionArgs> args) = 0;
};
} // namespace Wren_Framework::VisualPrototyping
