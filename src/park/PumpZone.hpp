// The pump's trigger volume: a character walking in is handed to its controller's pump transfer,
// standing on this zone's own transform. Leaving the volume stops nothing; the character's own
// movement does.
#pragma once

#include "common/Handle.hpp"
#include "platform/scene/Component.hpp"

class PumpController;

class PumpZone : public platform::Component
{
public:
    Ref<PumpController> pumpController;

    void onVolumeEnter(platform::Collider& other) override;
};
