// Off-screen pointers: icons at the screen's edge towards targets the camera does not see.
// Register targets with PointerArrowController::Init, then switch it on with Activate(true).
#pragma once

#include "guidance/PointerArrow/IPointerTarget.hpp"
#include "guidance/PointerArrow/PointerArrowController.hpp"
#include "guidance/PointerArrow/PointerIcon.hpp"
