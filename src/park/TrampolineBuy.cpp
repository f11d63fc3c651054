#include "park/TrampolineBuy.hpp"

#include "characters/PlayerController.hpp"
#include "flow/GameController.hpp"
#include "park/TrampolineController.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"

#include <cmath>
#include <string>

namespace
{
bool IsPlayer(platform::Collider& other)
{
    return other.gameObject().GetComponent<PlayerController>() != nullptr;
}
} // namespace

void TrampolineBuy::onCreated()
{
    totalPrice = price;
    // Inactive children count too: a zone activated as a whole creates its own components before
    // its children are marked active.
    trampolineController = gameObject().GetComponentInChildren<TrampolineController>(true);
    if (platform::Text* text = textPrice.Get())
        text->SetText(std::to_string(price));
}

void TrampolineBuy::onVolumeEnter(platform::Collider& other)
{
    if (IsPlayer(other) && price != 0)
        purchaseRoutine = StartRoutine(Purchase());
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

platform::Routine TrampolineBuy::Purchase()
{
    const float time = duration / static_cast<float>(totalPrice);
    float pastTime = 0;
    while (true)
    {
        GameController* game = gameController.Get();
        if (!game || game->GetCountCoin() < 1 || price <= 0)
            co_return;
        if (pastTime >= time)
        {
            game->PickUpCoin(-1);
            --price;
            if (platform::Text* text = textPrice.Get())
                text->SetText(std::to_string(price));
            if (price == 0)
            {
                if (platform::Canvas* label = canvas.Get())
                    label->SetEnabled(false);
                if (platform::GameObject* markers = corners.Get())
                    markers->SetActive(false);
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
