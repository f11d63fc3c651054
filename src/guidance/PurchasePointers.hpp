// Off-screen pointers to the purchase zones still for sale when play begins, so a player who has
// walked away from a locked trampoline can find the way back to it.
//
// It sits beside the PointerArrowController on the UI canvas. At the level's start tap it
// registers every zone with a price left and switches the pointers on. A zone that has been paid
// for counts as on screen from then on (it stands in for the player's own position), so its icon
// shrinks away and stays hidden: the controller's list of targets never changes after Init.
//
// Only the `maxPointers` zones for sale nearest the player are pointed at; the others count as
// on screen too until they become some of the nearest. A big park would otherwise ring the
// screen with an arrow for every zone, telling the player nothing and costing a software
// rasteriser most of its frame in blended fill.
#pragma once

#include "common/Event.hpp"
#include "common/Handle.hpp"
#include "platform/scene/Component.hpp"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace PointerArrow
{
class PointerArrowController;
}
class GameController;
class PlayerController;
class TrampolineBuy;

class PurchasePointers : public platform::Component
{
public:
    // On this object when not set.
    Ref<PointerArrow::PointerArrowController> pointerArrowController;
    // Found in the scene when not set: the UI template cannot name the level's objects.
    Ref<GameController> gameController;
    Ref<PlayerController> player;
    // How many zones for sale are pointed at, the nearest first; every level's own zones fit.
    int maxPointers = 5;

    EventToken startGameToken;

    PurchasePointers();
    ~PurchasePointers() override;

    void onCreated() override;
    void onStarted() override;
    void onPhysicsStep() override;

    // Registers the zones still for sale and switches the pointers on.
    void PointToZones();

private:
    class ZoneTarget;
    // Marks the nearest zones for sale as the ones pointed at.
    void ChooseNearest();

    std::vector<std::unique_ptr<ZoneTarget>> targets;
    // Scratch for ChooseNearest, sized once by PointToZones: the steps allocate nothing.
    std::vector<std::pair<float, uint32_t>> byDistance_;
};
