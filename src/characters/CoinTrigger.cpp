/*
 * Passes a coin that enters the volume to the linked player; other colliders are ignored.
 */
#include "characters/CoinTrigger.hpp"

#include "characters/PlayerController.hpp"
#include "economy/ICoin.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/scene/GameObject.hpp"

void CoinTrigger::onVolumeEnter(platform::Collider& other)
{
    ICoin* coin = other.gameObject().GetComponent<ICoin>();
    PlayerController* p = player.Get();
    if (coin && p)
        p->PickUpCoin(*coin);
}
