// The in-house utility framework: the routine host, scene singletons, shared wait objects, and
// the registration of the framework's data-visible types.
#pragma once

#include "framework/CurrentEngine.hpp"
#include "framework/FrameworkTypes.hpp"
#include "framework/IFactory.hpp"
#include "framework/MB_Utilities.hpp"
#include "framework/Singleton.hpp"
#include "framework/Utilities.hpp"
#include "framework/Yield_Utilities.hpp"
