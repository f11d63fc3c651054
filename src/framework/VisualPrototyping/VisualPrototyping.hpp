// The visual prototyping toolkit: designer-scripted actions and blocks, and typed argument assets.
#pragma once

#include "framework/VisualPrototyping/IArgsInjectable.hpp"
#include "framework/VisualPrototyping/VisualAction.hpp"
#include "framework/VisualPrototyping/VisualActionArgType.hpp"
#include "framework/VisualPrototyping/VisualActionArgs.hpp"
#include "framework/VisualPrototyping/VisualActionArgument.hpp"
#include "framework/VisualPrototyping/VisualActionArgumentFactory.hpp"
#include "framework/VisualPrototyping/VisualActionBlock.hpp"
#include "framework/VisualPrototyping/VisualActionExtensions.hpp"
