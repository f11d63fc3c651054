// The trigger volume at a visitor's feet: each entry into a trampoline's landing volume is one
// landing on that trampoline.
#pragma once

#include "common/Handle.hpp"
#include "platform/scene/Component.hpp"

class VisitorController;

class VisitorLegsTrigger : public platform::Component
{
public:
    Ref<VisitorController> visitorController;

    void onVolumeEnter(platform::Collider& other) override;
};
