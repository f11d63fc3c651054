// The gameplay declarations stand together before their sources exist: every header is included
// here, and the shapes other code relies on (which interfaces a component answers to, which
// classes are abstract, the enum values data files name) are pinned at compile time.
#include "characters/BaseCharacterController.hpp"
#include "characters/BaseCharacterMovement.hpp"
#include "characters/CharacterAnimation.hpp"
#include "characters/CharacterTypes.hpp"
#include "characters/CoinTrigger.hpp"
#include "characters/DustController.hpp"
#include "characters/Floor.hpp"
#include "characters/IInflateController.hpp"
#include "characters/PlayerController.hpp"
#include "characters/PlayerInflateController.hpp"
#include "characters/PlayerMovement.hpp"
#include "characters/SettingsCharacter.hpp"
#include "economy/Coin.hpp"
#include "economy/EconomyTypes.hpp"
#include "economy/ICoin.hpp"
#include "flow/BasePanel.hpp"
#include "flow/CameraController.hpp"
#include "flow/ConfettiComplexController.hpp"
#include "flow/FlowTypes.hpp"
#include "flow/GameController.hpp"
#include "flow/PanelGame.hpp"
#include "flow/PanelLose.hpp"
#include "flow/PanelMain.hpp"
#include "flow/PanelStartGame.hpp"
#include "flow/PanelWin.hpp"
#include "flow/UIController.hpp"
#include "guidance/IOnboarding.hpp"
#include "park/Corners.hpp"
#include "park/IAIPump.hpp"
#include "park/IAITrampoline.hpp"
#include "park/ITrampoline.hpp"
#include "park/ParkTypes.hpp"
#include "park/PumpController.hpp"
#include "park/PumpZone.hpp"
#include "park/TrampolineBuy.hpp"
#include "park/TrampolineController.hpp"
#include "park/TrampolineInflate.hpp"
#include "park/TrampolineTrigger.hpp"
#include "visitors/CharacterMovement.hpp"
#include "visitors/IVisitor.hpp"
#include "visitors/IVisitorQueue.hpp"
#include "visitors/VisitorAnimation.hpp"
#include "visitors/VisitorController.hpp"
#include "visitors/VisitorCreator.hpp"
#include "visitors/VisitorEmotion.hpp"
#include "visitors/VisitorLegsTrigger.hpp"
#include "visitors/VisitorStats.hpp"
#include "visitors/VisitorTypes.hpp"

#include <gtest/gtest.h>

#include <type_traits>

using platform::Component;

// Lookups by interface find these components.
static_assert(std::is_base_of_v<IInflateController, PlayerInflateController>);
static_assert(std::is_base_of_v<IAIPump, PumpController>);
static_assert(std::is_base_of_v<ITrampoline, TrampolineController>);
static_assert(std::is_base_of_v<IAITrampoline, TrampolineController>);
// The player's coin trigger, the trampolines and the queue reach coins and visitors this way.
static_assert(std::is_base_of_v<ICoin, Coin>);
static_assert(std::is_base_of_v<IVisitor, VisitorController>);
static_assert(std::is_base_of_v<IVisitorQueue, VisitorCreator>);

// The characters share one controller base and one movement base; only the concrete ones can be
// placed on an object.
static_assert(std::is_base_of_v<BaseCharacterController, PlayerController>);
static_assert(std::is_base_of_v<BaseCharacterMovement, PlayerMovement>);
static_assert(std::is_abstract_v<BaseCharacterController> && !std::is_abstract_v<PlayerController>);
static_assert(std::is_abstract_v<BaseCharacterMovement> && !std::is_abstract_v<PlayerMovement>);
static_assert(std::is_base_of_v<BaseCharacterMovement, CharacterMovement> &&
              !std::is_abstract_v<CharacterMovement>);

static_assert(std::is_base_of_v<BasePanel, PanelStartGame> && std::is_base_of_v<BasePanel, PanelGame> &&
              std::is_base_of_v<BasePanel, PanelWin> && std::is_base_of_v<BasePanel, PanelLose> &&
              std::is_base_of_v<BasePanel, PanelMain>);

static_assert(std::is_base_of_v<platform::Asset, SettingsCharacter>);
static_assert(std::is_base_of_v<Component, Floor> && std::is_base_of_v<Component, TrampolineTrigger>);

// Blend-shape entries are records a level file lists.
static_assert(std::is_default_constructible_v<PlayerInflateController::BlendShapeInflate>);

TEST(GameplayHeaders, EnumValuesMatchTheDataNames)
{
    EXPECT_EQ(static_cast<int>(UIController::Panels::StartGame), 0);
    EXPECT_EQ(static_cast<int>(UIController::Panels::Game), 1);
    EXPECT_EQ(static_cast<int>(UIController::Panels::Win), 2);
    EXPECT_EQ(static_cast<int>(UIController::Panels::Lose), 3);
    EXPECT_EQ(static_cast<int>(BaseCharacterController::StateAction::none), 0);
    EXPECT_EQ(static_cast<int>(BaseCharacterController::StateAction::pump), 1);
    EXPECT_EQ(static_cast<int>(BaseCharacterController::StateAction::trampoline), 2);
}
