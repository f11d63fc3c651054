/*
 * Tells the registry which members of the pump, trampoline, purchase zone and display components a
 * data file may set, and within what limits. Each chain names a component and then its fields; a
 * rule such as Required, Range, Min or NonEmpty belongs to the field named just before it, while a
 * Check looks at the whole component. Members that are worked out at run time, such as the pump's
 * animator or a trampoline's visitor list, are left out on purpose of the chains and are filled by
 * the components themselves. The limits matter because the components divide by, index with or
 * dereference many of these values without testing them again.
 */
#include "park/ParkTypes.hpp"

#include "common/Records.hpp"
#include "park/CoinFlights.hpp"
#include "park/Corners.hpp"
#include "park/IWallet.hpp"
#include "park/PumpController.hpp"
#include "park/PumpZone.hpp"
#include "park/TrampolineBuy.hpp"
#include "park/TrampolineController.hpp"
#include "park/TrampolineInflate.hpp"
#include "park/TrampolineLook.hpp"
#include "park/TrampolineTrigger.hpp"
#include "platform/assets/Registry.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"

#include <string>

void RegisterParkTypes(platform::Registry& registry)
{
    // Jump points here and the visitor queue's places share this record; it is registered once.
    registry.AddRecord<TrampolinePosition>("TrampolinePosition")
        .Field("transform", &TrampolinePosition::transform)
        .Required()
        .Field("isBusy", &TrampolinePosition::isBusy);

    // With durationPump at 0 the pump gives air on every frame. An empty list of spheres is fine:
    // the display loop then has nothing to switch.
    registry.AddComponent<PumpController>("PumpController")
        .Field("durationPump", &PumpController::durationPump)
        .Field("tickPrecentPumpAir", &PumpController::tickPrecentPumpAir)
        .Range(0, 1)
        .Field("pumpPosition", &PumpController::pumpPosition)
        .Required()
        .Field("spheres", &PumpController::spheres);
    registry.AddComponent<PumpZone>("PumpZone").Field("pumpController", &PumpZone::pumpController).Required();

    // IsActive and currentCapacity can both be preset, but neither brings visitors: the controller
    // has its own active flag, and its jump count is only restored by a completed fill or
    // StandFull.
    registry.AddComponent<TrampolineInflate>("TrampolineInflate")
        .Field("capacity", &TrampolineInflate::capacity)
        .Field("durationPump", &TrampolineInflate::durationPump)
        .Field("durationInflateTrampoline", &TrampolineInflate::durationInflateTrampoline)
        .Min(0)
        .Field("indexBlendShape", &TrampolineInflate::indexBlendShape)
        .Min(0)
        .Field("tickPrecentPumpAir", &TrampolineInflate::tickPrecentPumpAir)
        .Range(0, 1)
        .Field("currentCapacity", &TrampolineInflate::currentCapacity)
        .Min(0)
        .Field("IsActive", &TrampolineInflate::IsActive)
        // The fill level divides by the capacity, and a fill completes only on reaching it.
        .Check([](const TrampolineInflate& t) -> std::string
               { return t.capacity > 0 ? "" : "capacity must be above 0"; })
        .Check([](const TrampolineInflate& t) -> std::string
               { return t.currentCapacity <= t.capacity ? "" : "currentCapacity must not exceed capacity"; });

    // TrampolineBuy has no field for this component. It looks for one on its own object at
    // creation, so a zone shows flying coins only when both sit together.
    registry.AddComponent<CoinFlights>("CoinFlights")
        .Field("coinTemplate", &CoinFlights::coinTemplate)
        .Required()
        .Field("count", &CoinFlights::count)
        .Range(1, 64)
        .Field("duration", &CoinFlights::duration)
        .Min(0)
        .Field("height", &CoinFlights::height);

    registry.AddComponent<TrampolineLook>("TrampolineLook")
        .Field("colorEmpty", &TrampolineLook::colorEmpty)
        .Field("colorFull", &TrampolineLook::colorFull)
        .Field("indexBlendShapeSag", &TrampolineLook::indexBlendShapeSag)
        .Field("bounceDepth", &TrampolineLook::bounceDepth)
        .Range(0, 100)
        .Field("bounceRate", &TrampolineLook::bounceRate)
        .Min(0)
        .Field("gauge", &TrampolineLook::gauge)
        .Field("gaugeFill", &TrampolineLook::gaugeFill);

    // The lower limits protect the dispatch. Point 0 is in use from the start, so pointsJump needs
    // an entry, and a countJump of 0 would make GoToJumping refuse every visitor even after a
    // fill. The AI position and the particle carry no Required because the code has a fallback for
    // each.
    registry.AddComponent<TrampolineController>("TrampolineController")
        .Field("positionForAI", &TrampolineController::positionForAI)
        .Field("positionDropCoin", &TrampolineController::positionDropCoin)
        .Required()
        .Field("particle", &TrampolineController::particle)
        .Field("multiplierBounce", &TrampolineController::multiplierBounce)
        .Min(0)
        .Field("countJump", &TrampolineController::countJump)
        .Min(1)
        .Field("startPosition", &TrampolineController::startPosition)
        .Required()
        .Field("pointsJump", &TrampolineController::pointsJump)
        .NonEmpty()
        .Field("exitTrampoline", &TrampolineController::exitTrampoline)
        .Required()
        .NonEmpty();
    registry.AddComponent<TrampolineTrigger>("TrampolineTrigger")
        .Field("trampoline", &TrampolineTrigger::trampoline)
        .Required();

    // The price given here is also the designed price that sets the pace. A duration of 0 is
    // allowed and takes one coin per frame. The label text is optional, as each use tests it
    // first.
    registry.AddComponent<TrampolineBuy>("TrampolineBuy")
        .Field("price", &TrampolineBuy::price)
        .Min(0)
        .Field("duration", &TrampolineBuy::duration)
        .Min(0)
        .Field("boughtAtStart", &TrampolineBuy::boughtAtStart)
        .Field("gameController", &TrampolineBuy::gameController)
        .Required()
        .Field("corners", &TrampolineBuy::corners)
        .Required()
        .Field("canvas", &TrampolineBuy::canvas)
        .Required()
        .Field("textPrice", &TrampolineBuy::textPrice);
    registry.AddComponent<Corners>("Corners").Field("corners", &Corners::corners).Required();
}
