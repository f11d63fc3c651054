/*
 * Sells a trampoline to the player coin by coin. Entering the volume starts the Purchase routine,
 * leaving it stops that routine, and the price left in between is the only progress kept here. The
 * last coin saves the balance, hides the zone and starts the trampoline's purchase animation.
 * RestorePrice reaches the bought state without payment or animation, and must run after
 * onCreated, which finds the trampoline and records the designed price.
 */
#include "park/TrampolineBuy.hpp"

#include "characters/PlayerController.hpp"
#include "park/CoinFlights.hpp"
#include "park/IWallet.hpp"
#include "park/TrampolineController.hpp"
#include "park/TrampolineInflate.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Transform.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
bool IsPlayer(platform::Collider& other)
{
    return other.gameObject().GetComponent<PlayerController>() != nullptr;
}

// A paid coin leaves from the player's chest.
constexpr float CoinStartHeight = 0.9f;
} // namespace

void TrampolineBuy::onCreated()
{
    // Copied before anything can lower the price; Purchase divides by it to get its pace.
    totalPrice = price;
    // Inactive children count too: a zone activated as a whole creates its own components before
    // its children are marked active.
    trampolineController = gameObject().GetComponentInChildren<TrampolineController>(true);
    coinFlights = GetComponent<CoinFlights>();
    if (platform::Text* text = textPrice.Get())
        text->SetText(std::to_string(price));
}

void TrampolineBuy::onStarted()
{
    if (!boughtAtStart)
        return;
    // The order counts. The trampoline must be active and its points opened before StandFull,
    // because StandFull dispatches visitors at once and the dispatch refuses an inactive
    // trampoline.
    RestorePrice(0);
    TrampolineController* trampoline = trampolineController.Get();
    if (!trampoline)
        return;
    // With 4 jump points the last index is 3; the lower bound keeps an empty list at 0 instead of
    // -1.
    trampoline->indexPointJump = std::max(0, static_cast<int>(trampoline->pointsJump.size()) - 1);
    if (TrampolineInflate* inflate = trampoline->trampolineInflate.Get())
        inflate->StandFull();
}

void TrampolineBuy::onVolumeEnter(platform::Collider& other)
{
    if (IsPlayer(other) && price != 0)
    {
        // Set before the routine starts, since the first step of Purchase may already pay a coin
        // and needs the payer for its flight.
        payer_ = Ref<PlayerController>(other.gameObject().GetComponent<PlayerController>());
        purchaseRoutine = StartRoutine(Purchase());
    }
}

void TrampolineBuy::onVolumeExit(platform::Collider& other)
{
    if (IsPlayer(other) && price != 0 && purchaseRoutine)
    {
        // The handle stays as it is; stopping an ended routine again does nothing.
        RoutineHandle handle = purchaseRoutine;
        StopRoutine(handle);
    }
}

// A price above 0 only updates the number and the label; the zone stays open for the rest to be
// paid.
void TrampolineBuy::RestorePrice(int due)
{
    price = due;
    if (platform::Text* text = textPrice.Get())
        text->SetText(std::to_string(price));
    if (price != 0)
        return;
    HideZone();
    if (TrampolineController* trampoline = trampolineController.Get())
        trampoline->StandBought();
}

// Display only: the coin has already been taken, so a missing payer or CoinFlights just skips the
// flight. The coin flies to the price label, or to the zone itself if there is no label.
void TrampolineBuy::ShowCoinPaid()
{
    CoinFlights* flights = coinFlights.Get();
    const PlayerController* payer = payer_.Get();
    if (!flights || !payer)
        return;
    const platform::Canvas* label = canvas.Get();
    const Vec3 to = label ? label->transform().Position() : transform().Position();
    flights->Launch(payer->transform().Position() + Vec3(0, CoinStartHeight, 0), to);
}

void TrampolineBuy::HideZone()
{
    if (platform::Canvas* label = canvas.Get())
        label->SetEnabled(false);
    if (platform::GameObject* markers = corners.Get())
        markers->SetActive(false);
}

platform::Routine TrampolineBuy::Purchase()
{
    // Seconds per coin. A designed price of 20 over 10 s gives 0.5 s, so a remainder of 5 coins
    // takes about 2.5 s.
    const float time = duration / static_cast<float>(totalPrice);
    float pastTime = 0;
    while (true)
    {
        // Tested again on every pass, as the balance can change while the player stands here. Once
        // it runs out the routine ends, and only a new entry starts paying again.
        IWallet* game = gameController.Get();
        if (!game || game->GetCountCoin() < 1 || price <= 0)
            co_return;
        if (pastTime >= time)
        {
            game->PickUpCoin(-1);
            --price;
            ShowCoinPaid();
            GetEngine().Audio().Play("PayCoin", transform().Position());
            if (platform::Text* text = textPrice.Get())
                text->SetText(std::to_string(price));
            if (price == 0)
            {
                game->SaveProgress();
                HideZone();
                // No exit is needed here: the next pass finds the price at 0 and ends the routine.
                if (TrampolineController* trampoline = trampolineController.Get())
                    trampoline->BuyTrampoline();
            }
            // Lateness carries over, so the pace holds on average whatever the frame times.
            pastTime = std::fabs(time - pastTime);
        }
        pastTime += GetEngine().Time().deltaTime;
        co_await platform::NextFrame();
    }
}
