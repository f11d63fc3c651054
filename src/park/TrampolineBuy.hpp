// The purchase zone in front of a locked trampoline: while the player stands in it, coins leave
// the balance one at a time at a steady pace and the label counts the price down; at 0 the label
// and the corner markers go and the trampoline pops into place. Leaving pauses the payment and
// what was paid stays paid. The remaining price lives here; the park's file keeps it between runs
// (see ParkKeeper).
#pragma once

#include "common/Handle.hpp"
#include "platform/routines/Routine.hpp"
#include "platform/scene/Component.hpp"

namespace platform
{
class Canvas;
class GameObject;
class Text;
} // namespace platform
class CoinFlights;
class IWallet;
class PlayerController;
class TrampolineController;

class TrampolineBuy : public platform::Component
{
public:
    // Coins still to pay.
    int price = 0;
    // Time to pay the whole designed price.
    float duration = 0;
    // The park opens with this trampoline bought (its zone gone, no purchase animation), every
    // jump point in use and full of air: for parks laid out by data, such as the stress park.
    bool boughtAtStart = false;
    Ref<IWallet> gameController;
    Ref<platform::GameObject> corners;
    Ref<platform::Canvas> canvas;
    Ref<platform::Text> textPrice;
    // The designed price: it sets the pace, whatever remains.
    int totalPrice = 0;
    // The first one on this object or below it.
    Ref<TrampolineController> trampolineController;
    // Overwritten by the next stay without stopping the old routine; never cleared.
    RoutineHandle purchaseRoutine;
    // On the same object, if any: each coin taken is seen flying from the player to the price.
    Ref<CoinFlights> coinFlights;

    void onCreated() override;
    void onStarted() override;
    // Sets the price still due, from 0 (bought: the zone is gone and the trampoline stands
    // bought, without its animation) to the designed price.
    void RestorePrice(int due);
    void onVolumeEnter(platform::Collider& other) override;
    void onVolumeExit(platform::Collider& other) override;

private:
    void HideZone();
    // One per stay of the player; at most one coin per frame, the first pass inside the start.
    platform::Routine Purchase();
    void ShowCoinPaid();

    Ref<PlayerController> payer_;
};
