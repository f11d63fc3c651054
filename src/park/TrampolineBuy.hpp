// The purchase zone in front of a locked trampoline: while the player stands in it, coins leave
// the balance one at a time at a steady pace and the label counts the price down; at 0 the label
// and the corner markers go and the trampoline pops into place. Leaving pauses the payment and
// what was paid stays paid. The remaining price lives only here: a reload restores the designed
// one.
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
class GameController;
class TrampolineController;

class TrampolineBuy : public platform::Component
{
public:
    // Coins still to pay.
    int price = 0;
    // Time to pay the whole designed price.
    float duration = 0;
    Ref<GameController> gameController;
    Ref<platform::GameObject> corners;
    Ref<platform::Canvas> canvas;
    Ref<platform::Text> textPrice;
    // The designed price: it sets the pace, whatever remains.
    int totalPrice = 0;
    // The first one on this object or below it.
    Ref<TrampolineController> trampolineController;
    // Overwritten by the next stay without stopping the old routine; never cleared.
    RoutineHandle purchaseRoutine;

    void onCreated() override;
    void onVolumeEnter(platform::Collider& other) override;
    void onVolumeExit(platform::Collider& other) override;

private:
    // One per stay of the player; at most one coin per frame, the first pass inside the start.
    platform::Routine Purchase();
};
