// The upgrade zone on the workers' yard: the panel, the coin balance and the zone from a scene
// file, the real spawner and worker settings, and trampolines built in code for the capacity rule.
#include "../workers/WorkersFixture.hpp"

#include "characters/PlayerController.hpp"
#include "characters/SettingsCharacter.hpp"
#include "economy/PanelUpgrade.hpp"
#include "economy/UpgradeController.hpp"
#include "economy/UpgradeStats.hpp"
#include "flow/PanelGame.hpp"
#include "flow/PlayerPrefsController.hpp"
#include "platform/animation/Animator.hpp"
#include "platform/navigation/NavMeshAgent.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"
#include "visitors/CharacterMovement.hpp"

#include <array>
#include <vector>

using namespace workers_test;

namespace
{
// Builds the scene JSON of one upgrade card: an object called `name` whose children add Button,
// Level and Price to that name. Item refers to the children by the same suffixes, and the card
// object itself is what a purchase scales, so the two builders and this nesting have to change
// together.
std::string Card(const std::string& name)
{
    return R"({"id": ")" + name + R"(", "children": [
        {"id": ")" +
           name + R"(Button", "components": [{"type": "Button"}]},
        {"id": ")" +
           name + R"(Level", "components": [{"type": "Text"}]},
        {"id": ")" +
           name + R"(Price", "components": [{"type": "Text"}]}]})";
}
// Builds the settings of one upgrade. `prices` is pasted in as it stands, so it has to be a JSON
// array such as [30, 60, 120]. The references resolve only if Card was given the same name: Speed
// needs SpeedButton, SpeedLevel and SpeedPrice.
std::string Item(const std::string& name, const std::string& prices)
{
    return R"({"button": "#)" + name + R"(Button", "textLevel": "#)" + name + R"(Level", "textPrice": "#)" +
           name + R"(Price", "prices": )" + prices + "}";
}

// The level's coins, the game panel, the upgrade panel and the zone at (0, 0, 2).
std::string UpgradeObjects(const std::string& workerSpeed = "[30, 60, 120]",
                           const std::string& workers = "[40, 90, 160]",
                           const std::string& capacity = "[35, 70, 140]")
{
    // The text starts with a comma because it continues a list of objects, where it takes the
    // place of the word EXTRA in YardScene. The zone also refers to #workers and #Bed, which are
    // not declared here and have to come from the yard.
    return R"(,
  {"id": "level", "components": [{"type": "PlayerPrefsController", "gameSettings": "settings/GameSettings.json"}]},
  {"id": "canvas", "components": [{"type": "Canvas", "renderMode": "ScreenSpace"}], "children": [
    {"id": "PanelGame", "components": [{"type": "CanvasGroup", "alpha": 0, "interactable": true,
       "blocksRaycasts": true}, {"type": "Animator", "controller": "animators/Panel.json"},
       {"type": "PanelGame", "textCountCoins": "#Coins"}],
     "children": [{"id": "Coins", "components": [{"type": "Text"}]}]},
    {"id": "PanelUpgrade", "components": [{"type": "CanvasGroup", "alpha": 0, "interactable": true,
       "blocksRaycasts": true}, {"type": "Animator", "controller": "animators/Panel.json"},
       {"type": "PanelUpgrade", "workerSpeed": )" +
           Item("Speed", workerSpeed) + R"(, "workers": )" + Item("Hire", workers) + R"(,
        "trampolineCapacity": )" +
           Item("Capacity", capacity) + R"(}],
     "children": [)" +
           Card("Speed") + "," + Card("Hire") + "," + Card("Capacity") +
           R"(]}]},
  {"id": "zone", "position": [0, 0, 2], "components": [
    {"type": "BoxCollider", "isTrigger": true, "center": [0, 0.5, 0], "size": [2, 1, 2]},
    {"type": "UpgradeController", "panelUpgrade": "#PanelUpgrade", "panelGame": "#PanelGame",
     "playerPrefs": "#level", "workersController": "#workers", "workerSettings": "settings/SettingsWorker.json",
     "trampolineControllers": ["#Bed"]}]})";
}

// Recognised as the player by the zone; its creation wires nothing.
struct TestPlayer : PlayerController
{
    void onCreated() override {}
};

// Loads the yard with the upgrade objects and reaches the panel, the coins and the settings
// through the zone's own references, so the tests work on the very objects the zone uses. Load has
// to come before the other helpers, which dereference what it creates.
class UpgradeTest : public WorkersTest
{
protected:
    void Load(const std::string& objects = UpgradeObjects())
    {
        LoadYard(20, objects);
        Frames(1);
    }
    UpgradeController& Zone() { return *scene().FindObjectOfType<UpgradeController>(); }
    PanelUpgrade& Panel() { return *Zone().panelUpgrade; }
    PlayerPrefsController& Prefs() { return *Zone().playerPrefs; }
    std::string CoinsShown() { return Zone().panelGame->textCountCoins->GetText(); }
    SettingsCharacter& Settings() { return *Zone().workerSettings; }
};

// Pairs a name for failure messages with a pointer to a PanelUpgrade accessor, so that one test
// body can run on each upgrade: (Panel().*c.item)() makes the call.
struct ItemCase
{
    const char* name;
    PanelUpgrade::ItemUpgrade& (PanelUpgrade::*item)();
};
const std::array<ItemCase, 3> Items = {{{"worker speed", &PanelUpgrade::WorkerSpeed},
                                        {"workers", &PanelUpgrade::Workers},
                                        {"trampoline capacity", &PanelUpgrade::TrampolineCapacity}}};
} // namespace

// Takes each upgrade through one coin too few, the exact price, two more purchases and one click
// beyond the end. Three prices make levels 1 to 4, and the price shown is that of the next
// purchase: for worker speed 30 at level 1, 60 at level 2, MAX at level 4.
TEST_F(UpgradeTest, EachUpgradePaysItsPriceLevelByLevelUpToMax)
{
    Load();
    for (const ItemCase& c : Items)
    {
        SCOPED_TRACE(c.name);
        PanelUpgrade::ItemUpgrade& item = (Panel().*c.item)();
        Button& button = *item.button;
        auto Shows = [&](const std::string& level, const std::string& price)
        {
            EXPECT_EQ(item.textLevel->GetText(), level);
            EXPECT_EQ(item.textPrice->GetText(), price);
        };
        Shows("lvl 1", std::to_string(item.prices[0]));

        // One coin short: nothing happens, nothing is shown.
        Prefs().countCoin = item.prices[0] - 1;
        // A marker: if the refused click refreshed the display, it would show the balance, such as
        // 29, instead.
        Zone().panelGame->textCountCoins->SetText("untouched");
        button.OnClick().Invoke();
        EXPECT_EQ(Prefs().CountCoin(), item.prices[0] - 1);
        EXPECT_EQ(CoinsShown(), "untouched");
        Shows("lvl 1", std::to_string(item.prices[0]));

        // The exact balance is enough, and what it bought is written at once.
        Prefs().countCoin = item.prices[0];
        button.OnClick().Invoke();
        EXPECT_EQ(Prefs().CountCoin(), 0);
        EXPECT_FALSE(engine.Preferences().Dirty());
        EXPECT_EQ(CoinsShown(), "0");
        Shows("lvl 2", std::to_string(item.prices[1]));

        Prefs().countCoin = 1000;
        button.OnClick().Invoke();
        button.OnClick().Invoke();
        const int spent = item.prices[1] + item.prices[2];
        EXPECT_EQ(Prefs().CountCoin(), 1000 - spent);
        Shows("lvl 4", "MAX");
        EXPECT_TRUE(item.IsMax());

        // There is no prices[3], so this click has to be turned away before a price is looked up.
        button.OnClick().Invoke();
        EXPECT_EQ(Prefs().CountCoin(), 1000 - spent) << "a maxed upgrade takes nothing";
        Shows("lvl 4", "MAX");
    }
}

TEST_F(UpgradeTest, WorkerUpgradesHireUpToTheSpawnersMaximumAndSpeedThemUp)
{
    // Left fast by an earlier level: the zone starts the level from the designed speed.
    std::string error;
    // Loaded before the scene and held here, so that the zone gets this same object with the
    // changed speed; the ASSERT_EQ below confirms that it did.
    auto shared = engine.Assets().LoadAsset<SettingsCharacter>("settings/SettingsWorker.json", error);
    ASSERT_TRUE(shared) << error;
    shared->SetSpeed(9);
    Load();
    ASSERT_EQ(&Settings(), shared.get());
    const float designed = Settings().speed;
    EXPECT_FLOAT_EQ(Settings().Speed(), designed);

    // The totals are compared as differences, so the test does not depend on the service starting
    // at zero.
    const UpgradesBought before = engine.Service<UpgradeStats>().upgradesBought;
    Prefs().countCoin = 1000;
    Button& hire = *Panel().Workers().button;
    hire.OnClick().Invoke();
    Frames(1);
    ASSERT_EQ(Spawner().workers.size(), 1u);
    Worker& first = *Spawner().workers[0];
    EXPECT_FLOAT_EQ(first.characterMovement->navMeshAgent->speed, designed);

    Panel().WorkerSpeed().button->OnClick().Invoke();
    EXPECT_FLOAT_EQ(Settings().Speed(), designed + 0.2f);
    EXPECT_FLOAT_EQ(first.characterMovement->navMeshAgent->speed, designed + 0.2f) << "existing workers too";
    Panel().WorkerSpeed().button->OnClick().Invoke();
    EXPECT_FLOAT_EQ(Settings().Speed(), designed + 0.4f);

    // Three prices, a spawner of two: the third purchase is paid for and hires nobody.
    hire.OnClick().Invoke();
    // 1000 - 40 - 30 - 60 - 90 = 780 coins at this point, and 620 after the third hire at 160.
    const int coins = Prefs().CountCoin();
    hire.OnClick().Invoke();
    EXPECT_EQ(Prefs().CountCoin(), coins - Panel().Workers().prices[2]);
    EXPECT_EQ(Panel().Workers().textPrice->GetText(), "MAX");
    EXPECT_EQ(WorkerObjects(), 2);

    EXPECT_EQ(engine.Service<UpgradeStats>().upgradesBought.workers - before.workers, 3);
    EXPECT_EQ(engine.Service<UpgradeStats>().upgradesBought.workerSpeed - before.workerSpeed, 2);
}

TEST_F(UpgradeTest, CapacityRaisesTheFirstBoughtTrampolineThatCanTakeAPoint)
{
    struct Park
    {
        bool bought;
        int index;
        int points;
    };
    struct Case
    {
        const char* name;
        std::vector<Park> parks;
        std::vector<int> after; // indexPointJump of each after one purchase
    };
    // The expected values follow two passes. The first goes down the list, raises unbought ones
    // that have a point left as it passes them, and stops at the first bought one it can raise. If
    // it finds none, the second raises the first in the list that still has a point left. In the
    // third case the first pass turns 2, 0, 0 into 2, 1, 1, and the second makes that 2, 2, 1.
    const std::vector<Case> cases = {
        {"the first bought one takes it", {{true, 0, 3}, {false, 0, 3}, {true, 0, 3}}, {1, 0, 0}},
        {"unbought ones on the way keep theirs", {{true, 2, 3}, {false, 0, 3}, {true, 1, 3}}, {2, 1, 2}},
        {"none bought qualifies: the second pass raises the first that can",
         {{true, 2, 3}, {false, 0, 3}, {false, 0, 3}},
         {2, 2, 1}},
        {"the second pass skips those at their last point",
         {{true, 2, 3}, {false, 1, 2}, {false, 0, 2}},
         {2, 1, 1}},
        {"everyone at the last point: paid, nothing raised", {{true, 2, 3}, {false, 1, 2}}, {2, 1}},
    };
    Load();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<TrampolineController*> made;
        // Trampolines of earlier cases stay in the scene; emptying the zone's list is what keeps
        // them out of this one.
        Zone().trampolineControllers.clear();
        for (const Park& p : c.parks)
        {
            TrampolineController& t = scene().CreateObject("T").AddComponent<TrampolineController>();
            // The last index a trampoline can reach is points - 1, so one with 3 points and index
            // 2 is full.
            t.pointsJump.resize(static_cast<size_t>(p.points));
            t.indexPointJump = p.index;
            t.isActive = p.bought;
            made.push_back(&t);
            Zone().trampolineControllers.push_back(&t);
        }
        PanelUpgrade::ItemUpgrade& item = Panel().TrampolineCapacity();
        // The level carries over between cases; without the reset the second purchase would cost
        // 70, not the 35 paid in below.
        item.index = 0;
        Prefs().countCoin = item.prices[0];
        item.button->OnClick().Invoke();

        EXPECT_EQ(Prefs().CountCoin(), 0);
        EXPECT_EQ(item.index, 1);
        std::vector<int> after;
        for (TrampolineController* t : made)
            after.push_back(t->indexPointJump);
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(UpgradeTest, ThePanelIsUpWhileThePlayerStandsInTheZone)
{
    Load();
    const int showHash = Panel().HashAnimShow;
    GameObject& visitor = scene().CreateObject("Visitor");
    visitor.AddComponent<SphereCollider>().SetRadius(0.3f);
    GameObject& player = scene().CreateObject("Player");
    player.AddComponent<SphereCollider>().SetRadius(0.3f);
    player.AddComponent<TestPlayer>();
    // The zone's box spans x from -1 to 1, y from 0 to 1 and z from 1 to 3, so z = -6 is well
    // clear of it.
    player.transform().SetPosition({0, 0.3f, -6});
    EXPECT_FALSE(Panel().animator->GetBool(showHash));
    // The scene file sets interactable to true, so it is the code that has turned it off by now.
    EXPECT_FALSE(Panel().canvasGroup->Interactable()) << "hidden buttons must not take taps";

    visitor.transform().SetPosition({0, 0.3f, 2});
    Frames(3);
    EXPECT_FALSE(Zone().IsActivate()) << "only the player opens it";

    // Inflated beside the zone: its collider reaches far into the volume, its feet stay outside.
    auto& body = *player.GetComponent<SphereCollider>();
    body.SetRadius(0.9f);
    // With radius 0.9 at x = 1.5 the sphere reaches in to x = 0.6, past the box's edge at 1, while
    // its centre stays outside.
    player.transform().SetPosition({1.5f, 0.3f, 2});
    Frames(3);
    EXPECT_FALSE(Zone().IsActivate()) << "opened from beside the zone";

    // The radius is unchanged and the colliders overlapped before, so what opens the panel is the
    // player's own position coming inside x = 1.
    player.transform().SetPosition({0.5f, 0.3f, 2});
    Frames(3);
    EXPECT_TRUE(Zone().IsActivate());
    body.SetRadius(0.3f);
    EXPECT_TRUE(Panel().animator->GetBool(showHash));
    EXPECT_TRUE(Panel().canvasGroup->Interactable());

    visitor.transform().SetPosition({0, 0.3f, -6});
    Frames(3);
    EXPECT_TRUE(Zone().IsActivate()) << "a visitor leaving changes nothing";

    player.transform().SetPosition({0, 0.3f, -6});
    Frames(3);
    EXPECT_FALSE(Zone().IsActivate());
    EXPECT_FALSE(Panel().animator->GetBool(showHash));
    EXPECT_FALSE(Panel().canvasGroup->Interactable());
}

TEST_F(UpgradeTest, CardsTheBalanceDoesNotCoverAreGreyedAndAPurchasePopsItsCard)
{
    Load();
    GameObject& player = scene().CreateObject("Player");
    player.AddComponent<SphereCollider>().SetRadius(0.3f);
    player.AddComponent<TestPlayer>();
    player.transform().SetPosition({0, 0.3f, 2});
    Prefs().countCoin = 35; // speed 30 and capacity 35 are within reach, a worker (40) is not
    Frames(3);
    ASSERT_TRUE(Zone().IsActivate());
    Text& speedPrice = *Panel().WorkerSpeed().textPrice;
    Text& hirePrice = *Panel().Workers().textPrice;
    // Taken from a card within reach, so this is the colour of a price that is not greyed. It also
    // serves for hirePrice below, since Card builds the price texts alike.
    const Color designed = speedPrice.color;
    EXPECT_TRUE(Panel().WorkerSpeed().ShownAffordable());
    EXPECT_FALSE(Panel().Workers().ShownAffordable());
    EXPECT_TRUE(Panel().TrampolineCapacity().ShownAffordable());
    EXPECT_NE(hirePrice.color, designed);

    // Coins picked up while the panel is up reach the cards at once.
    Prefs().countCoin = 40;
    Frames(1);
    EXPECT_TRUE(Panel().Workers().ShownAffordable());
    EXPECT_EQ(hirePrice.color, designed);

    Transform& card = *Panel().WorkerSpeed().button->transform().Parent();
    // Called on the zone itself, without a click. Speed costs 30, so 40 - 30 leaves 10, less than
    // each next price: 60, 40 and 35.
    Zone().BuyWorkerSpeed();
    EXPECT_EQ(Prefs().CountCoin(), 10);
    for (auto item : Items)
        EXPECT_FALSE((Panel().*item.item)().ShownAffordable()) << item.name << " after paying";
    EXPECT_NE(speedPrice.color, designed);
    // The scale rises and returns within these 30 frames, so the highest value has to be gathered
    // frame by frame; a look at the end would see only 1.
    float peak = 1;
    for (int i = 0; i < 30; ++i)
    {
        Frames(1);
        peak = std::max(peak, card.LocalScale().x);
    }
    EXPECT_GT(peak, 1.1f) << "the card pops";
    EXPECT_FLOAT_EQ(card.LocalScale().x, 1) << "and settles back";
    EXPECT_FLOAT_EQ(Panel().Workers().button->transform().Parent()->LocalScale().x, 1) << "alone";
}

TEST_F(UpgradeTest, AnEmptyPriceListIsRefusedAtLoad)
{
    files["scenes/Yard.json"] = "";
    std::string scene = YardScene;
    // 8 and 5 are the lengths of the words CAPACITY and EXTRA. If YardScene lost one of them, find
    // would return npos and replace would throw out_of_range.
    scene.replace(scene.find("CAPACITY"), 8, "20");
    // Worker speed keeps one price and capacity its default list, so only the empty workers list
    // can be refused.
    scene.replace(scene.find("EXTRA"), 5, UpgradeObjects("[30]", "[]"));
    files["scenes/Yard.json"] = scene;
    EXPECT_FALSE(engine.LoadSceneNow("Yard"));
    ASSERT_FALSE(log.Entries().empty());
    const std::string message = log.Entries().back().text;
    EXPECT_NE(message.find("PanelUpgrade"), std::string::npos) << message;
    EXPECT_NE(message.find("workers"), std::string::npos) << message;
}
