// The tutorial: a guide arrow from the player to the tutorial trampoline (buy it), to the pump
// (fill up), back to the trampoline (empty the air into it), and once the player owns 15 coins to
// the upgrade zone. Each level scene runs it anew from its first frame; nothing of it is stored.
#pragma once

#include "common/Handle.hpp"
#include "guidance/IOnboarding.hpp"
#include "platform/assets/Asset.hpp"
#include "platform/scene/Component.hpp"

namespace platform
{
class Transform;
}

class OnboardingArrow;
class PlayerInflateController;
class PlayerPrefsController;
class TrampolineController;
class UpgradeController;

enum class StateOnboarding
{
    State1 = 0, // buy the trampoline
    State2 = 1, // fill up at the pump
    State3 = 2, // empty the air into the trampoline
    State4 = 3, // earn 15 coins, no arrow
    State5 = 4, // step into the upgrade zone
    End = 5,
};

class OnboardingController : public platform::Component, public IOnboarding
{
public:
    platform::TemplateOf<OnboardingArrow> ArrowTemplate;
    Ref<PlayerInflateController> player;
    Ref<platform::Transform> pump;
    Ref<UpgradeController> upgrade;
    Ref<TrampolineController> trampoline;
    Ref<PlayerPrefsController> playerPrefsController;
    // Still names the stopped arrow after a step that shows no new one.
    Ref<OnboardingArrow> currentArrow;
    StateOnboarding stateOnboarding = StateOnboarding::State1;

    static constexpr int CoinsForUpgrade = 15;

    void onCreated() override;
    void onFrame() override;

    void StartOnboarding() override;

private:
    void NewArrow(platform::Transform& end);
    void StopCurrentArrow();
};
