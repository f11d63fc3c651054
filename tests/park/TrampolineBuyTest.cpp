// The purchase zone: its pace, pausing and resuming, running out of coins, a zero duration, a
// free trampoline, and who may pay.
#include "ParkFixture.hpp"

#include "park/TrampolineBuy.hpp"
#include "platform/store/PreferencesStore.hpp"
#include "platform/ui/Canvas.hpp"

namespace park_test
{
namespace
{
// Frame times and coin intervals that add up exactly in binary.
constexpr float Step = 0.125f;

class TrampolineBuyTest : public ParkTest
{
protected:
    // A zone selling a trampoline placed below it, for `price` coins over `duration` seconds.
    TrampolineBuy& Zone(int price, float duration, int coins)
    {
        game = &Game(coins);
        GameObject& zone = Make("Zone");
        zone.SetActive(false);
        rig = MakeTrampoline();
        rig.object->transform().SetParent(&zone.transform());
        GameObject& label = Make("Label", &zone.transform());
        canvas = &label.AddComponent<Canvas>();
        canvas->renderMode = CanvasRenderMode::WorldSpace;
        text = &Make("Price", &label.transform()).AddComponent<Text>();
        corners = &Make("Corners", &zone.transform());
        TrampolineBuy& buy = zone.AddComponent<TrampolineBuy>();
        buy.price = price;
        buy.duration = duration;
        buy.gameController = game;
        buy.corners = corners;
        buy.canvas = canvas;
        buy.textPrice = text;
        zone.SetActive(true);
        return buy;
    }

    int Coins() const { return game->GetCountCoin(); }
    std::string Counter() const { return game->uiController->PanelGame()->textCountCoins->GetText(); }
    bool Bought() const { return rig.controller->IsActive(); }
    bool Sold() const { return !canvas->Enabled() && !corners->ActiveSelf(); }

    TestGame* game = nullptr;
    TrampolineRig rig;
    Canvas* canvas = nullptr;
    Text* text = nullptr;
    GameObject* corners = nullptr;
};

TEST_F(TrampolineBuyTest, CoinsLeaveOneByOneAtTheDesignedPaceAndTheLastOneBuysTheTrampoline)
{
    TrampolineBuy& buy = Zone(4, 1.0f, 10);
    EXPECT_EQ(buy.totalPrice, 4);
    EXPECT_EQ(buy.trampolineController, rig.controller);
    EXPECT_EQ(text->GetText(), "4");
    Collider& player = Player();
    Frames(1, Step);

    // One coin every 0.25 s; the start counts one frame time.
    buy.onVolumeEnter(player);
    std::vector<int> prices;
    for (int i = 0; i < 8; ++i)
    {
        Frames(1, Step);
        prices.push_back(buy.price);
    }
    EXPECT_EQ(prices, (std::vector<int>{4, 3, 3, 2, 2, 1, 1, 0}));
    EXPECT_EQ(Coins(), 6);
    EXPECT_EQ(Counter(), "6");
    EXPECT_EQ(text->GetText(), "0");
    EXPECT_TRUE(Sold());

    EXPECT_FALSE(Bought()); // the purchase animation runs for 0.5 s
    Frames(4, Step);
    EXPECT_TRUE(Bought());

    // Sold: the zone ignores the player from then on.
    buy.onVolumeExit(player);
    buy.onVolumeEnter(player);
    Frames(8, Step);
    EXPECT_EQ(Coins(), 6);
}

TEST_F(TrampolineBuyTest, ThePurchaseIsWrittenAtOnceNotWithTheNextBatchedWrite)
{
    // The first coin is written at the end of its frame; the last follows a quarter of a second
    // later, well inside the second that batched writes wait.
    TrampolineBuy& buy = Zone(2, 0.5f, 10);
    Frames(1, Step);
    buy.onVolumeEnter(Player());
    for (int price : {1, 0})
    {
        for (int frame = 0; frame < 8 && buy.price > price; ++frame)
            Frames(1, Step);
        ASSERT_EQ(buy.price, price);
        EXPECT_FALSE(engine.Preferences().Dirty()) << "price " << price;
    }
    EXPECT_EQ(engine.Preferences().GetInt("CountCoin", -1), 8);
}

TEST_F(TrampolineBuyTest, TheTimeByWhichACoinWasLateCarriesOverSoTheAveragePaceHolds)
{
    // 0.25 s a coin in frames of 5/32 s: paid at frames 2, 4, 5, 7 and 8 (without the carry-over
    // only at 2, 4, 6 and 8).
    constexpr float Odd = 0.15625f;
    TrampolineBuy& buy = Zone(10, 2.5f, 20);
    Frames(1, Odd);
    buy.onVolumeEnter(Player());
    Frames(8, Odd);
    EXPECT_EQ(buy.price, 5);
}

TEST_F(TrampolineBuyTest, LeavingPausesThePaymentAndComingBackPaysTheRestAtTheSamePace)
{
    TrampolineBuy& buy = Zone(4, 1.0f, 10);
    Collider& player = Player();
    Frames(1, Step);
    buy.onVolumeEnter(player);
    Frames(4, Step);
    buy.onVolumeExit(player);
    EXPECT_TRUE(buy.purchaseRoutine.IsSet()); // kept, not cleared
    Frames(8, Step);
    EXPECT_EQ(buy.price, 2);
    EXPECT_EQ(text->GetText(), "2");
    EXPECT_EQ(Coins(), 8); // what was paid stays paid

    buy.onVolumeEnter(player);
    Frames(1, Step);
    EXPECT_EQ(buy.price, 2); // from pastTime 0 again
    Frames(3, Step);
    EXPECT_EQ(buy.price, 0);
    EXPECT_EQ(Coins(), 6);
    EXPECT_TRUE(Sold());
}

TEST_F(TrampolineBuyTest, RunningOutOfCoinsPausesThePurchaseUntilThePlayerComesBackWithMore)
{
    TrampolineBuy& buy = Zone(4, 1.0f, 2);
    Collider& player = Player();
    Frames(1, Step);
    buy.onVolumeEnter(player);
    Frames(12, Step);
    EXPECT_EQ(buy.price, 2);
    EXPECT_EQ(Coins(), 0);
    EXPECT_FALSE(Sold());

    game->PickUpCoin(5);
    Frames(8, Step);
    EXPECT_EQ(buy.price, 2); // the routine ended when the balance did
    buy.onVolumeExit(player);
    buy.onVolumeEnter(player);
    Frames(4, Step);
    EXPECT_EQ(buy.price, 0);
    EXPECT_EQ(Coins(), 3);
    EXPECT_TRUE(Sold());
}

TEST_F(TrampolineBuyTest, WithNoCoinsNothingIsPaid)
{
    TrampolineBuy& buy = Zone(4, 1.0f, 0);
    buy.onVolumeEnter(Player());
    Frames(12, Step);
    EXPECT_EQ(buy.price, 4);
    EXPECT_EQ(Coins(), 0);
}

TEST_F(TrampolineBuyTest, AZeroDurationPaysOneCoinEveryFrameStartingInsideTheEnter)
{
    TrampolineBuy& buy = Zone(3, 0, 10);
    Frames(1, Step);
    buy.onVolumeEnter(Player());
    EXPECT_EQ(buy.price, 2);
    Frames(1, Step);
    EXPECT_EQ(buy.price, 1);
    Frames(1, Step);
    EXPECT_EQ(buy.price, 0);
    EXPECT_EQ(Coins(), 7);
    EXPECT_TRUE(Sold());
}

TEST_F(TrampolineBuyTest, AFreeTrampolineIsNeverBoughtThroughItsZone)
{
    TrampolineBuy& buy = Zone(0, 1.0f, 10);
    EXPECT_EQ(text->GetText(), "0");
    buy.onVolumeEnter(Player());
    EXPECT_FALSE(buy.purchaseRoutine.IsSet());
    Frames(20, Step);
    EXPECT_EQ(Coins(), 10);
    EXPECT_FALSE(Sold());
    EXPECT_FALSE(Bought());
}

TEST_F(TrampolineBuyTest, OnlyThePlayerWalkingInPaysAndWalkingOutPauses)
{
    TrampolineBuy& buy = Zone(4, 1.0f, 10);
    GameObject& zone = buy.gameObject();
    auto& volume = zone.AddComponent<BoxCollider>();
    volume.SetSize({2, 2, 2});
    volume.SetTrigger(true);
    Bystander();
    Collider& player = Player();
    player.transform().SetPosition({5, 0, 0});

    Frames(30); // a visitor standing in the zone the whole time
    EXPECT_EQ(buy.price, 4);
    EXPECT_EQ(Coins(), 10);

    player.transform().SetPosition({0, 0, 0});
    Frames(30); // 0.6 s: coins at 0.25 s and 0.5 s
    EXPECT_EQ(buy.price, 2);
    player.transform().SetPosition({5, 0, 0});
    Frames(30);
    EXPECT_EQ(buy.price, 2);
    EXPECT_EQ(Coins(), 8);
}
} // namespace
} // namespace park_test
