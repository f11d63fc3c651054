// The visual prototyping toolkit: designer-scripted actions and blocks, typed argument assets, and
// the prototyper that runs one block per firing of its key or timer trigger.
#pragma once

#include "framework/VisualPrototyping/IArgsInjectable.hpp"
#include "framework/VisualPrototyping/VisualAction.hpp"
#include "framework/VisualPrototyping/VisualActionAbstractTrigger.hpp"
#include "framework/VisualPrototyping/VisualActionArgType.hpp"
#include "framework/VisualPrototyping/VisualActionArgs.hpp"
#include "framework/VisualPrototyping/VisualActionArgument.hpp"
#include "framework/VisualPrototyping/VisualActionArgumentFactory.hpp"
#include "framework/VisualPrototyping/VisualActionBlock.hpp"
#include "framework/VisualPrototyping/VisualActionButtonTrigger.hpp"
#include "framework/VisualPrototyping/VisualActionExtensions.hpp"
#include "framework/VisualPrototyping/VisualActionTimerTrigger.hpp"
#include "framework/VisualPrototyping/VisualActionTriggerData.hpp"
#include "framework/VisualPrototyping/VisualPrototyper.hpp"
#include "framework/VisualPrototyping/VisualPrototyperSubscriber.hpp"
