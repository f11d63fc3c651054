/*
 * Walks a tutorial through a fixed chain of states, polling the trampoline, the player, the coin
 * count and the upgrade zone from the frame update. Each state waits for its own condition, then
 * sets the next state and stops or makes arrows to suit it. The chain runs forward only, by at
 * most one state per frame. StartOnboarding adds just the first arrow; the states advance whether
 * or not it was called.
 */
#include "guidance/OnboardingController.hpp"

#include "characters/PlayerInflateController.hpp"
#include "economy/UpgradeController.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "guidance/OnboardingArrow.hpp"
#include "park/TrampolineController.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Transform.hpp"

void OnboardingController::onCreated()
{
    playerPrefsController = GetComponent<PlayerPrefsController>();
}

void OnboardingController::StartOnboarding()
{
    // A trampoline restored bought has moved the tutorial on already: the arrow would point at
    // what there is nothing left to buy.
    TrampolineController* t = trampoline.Get();
    if (t && stateOnboarding == StateOnboarding::State1 && !t->IsActive())
        NewArrow(t->transform());
}

void OnboardingController::NewArrow(platform::Transform& end)
{
    const platform::TemplateRef& tpl = ArrowTemplate.Get();
    // Without a template or a player no arrow appears, yet the tutorial still advances, since the
    // states do not depend on the arrow.
    if (!tpl || !player)
        return;
    // The template's own position and rotation: the arrow keeps the height it was designed at.
    OnboardingArrow* arrow = platform::Instantiate(GetScene(), ArrowTemplate);
    currentArrow = arrow;
    if (arrow)
        arrow->Init(player->transform(), end);
}

void OnboardingController::StopCurrentArrow()
{
    // A trampoline bought before the start tap leaves State1 with no arrow shown yet.
    if (OnboardingArrow* arrow = currentArrow.Get())
        arrow->Stop();
}

void OnboardingController::onFrame()
{
    TrampolineController* t = trampoline.Get();
    switch (stateOnboarding)
    {
    case StateOnboarding::State1:
        if (t && t->IsActive())
        {
            stateOnboarding = StateOnboarding::State2;
            StopCurrentArrow();
            if (platform::Transform* p = pump.Get())
                NewArrow(*p);
        }
        break;
    case StateOnboarding::State2:
        // A trampoline that is already full passes this step too; the arrow made here is then
        // stopped by State3 on the next frame.
        if ((player && player->GetTotalPrecent() == 1.0f) || (t && t->GetPrecentInflate() == 1.0f))
        {
            stateOnboarding = StateOnboarding::State3;
            StopCurrentArrow();
            if (t)
                NewArrow(t->transform());
        }
        break;
    case StateOnboarding::State3:
        if (t && t->GetPrecentInflate() == 1.0f)
        {
            stateOnboarding = StateOnboarding::State4;
            StopCurrentArrow();
        }
        break;
    case StateOnboarding::State4:
        // The arrow was stopped on entering State4, so there is none to stop here. Coins already
        // held count: with 15 or more this passes at its first check, with 14 it waits.
        if (playerPrefsController && playerPrefsController->CountCoin() >= CoinsForUpgrade)
        {
            stateOnboarding = StateOnboarding::State5;
            if (UpgradeController* u = upgrade.Get())
                NewArrow(u->transform());
        }
        break;
    case StateOnboarding::State5:
        if (upgrade && upgrade->IsActivate())
        {
            stateOnboarding = StateOnboarding::End;
            StopCurrentArrow();
        }
        break;
    case StateOnboarding::End:
        break;
    }
}
