// Marks a trampoline's landing collider, so a visitor's feet know which trampoline they touched.
#pragma once

#include "common/Handle.hpp"
#include "platform/scene/Component.hpp"

class TrampolineController;

class TrampolineTrigger : public platform::Component
{
public:
    Ref<TrampolineController> trampoline;

    TrampolineController* Trampoline() const { return trampoline.Get(); }
};
