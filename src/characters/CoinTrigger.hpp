// The volume around the player that collects coins: every coin it touches goes to the player.
#pragma once

#include "common/Handle.hpp"
#include "platform/scene/Component.hpp"

class PlayerController;

class CoinTrigger : public platform::Component
{
public:
    Ref<PlayerController> player;

    void onVolumeEnter(platform::Collider& other) override;
};
