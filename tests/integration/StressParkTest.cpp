// The stress park as shipped: it loads through the same checks as the levels and opens full, every
// part of it run by the game's own components, and it keeps running without errors.
#include "LevelFixture.hpp"

#include "economy/Coin.hpp"
#include "platform/navigation/NavigationSystem.hpp"
#include "platform/physics/Collider.hpp"
#include "visitors/VisitorController.hpp"
#include "visitors/VisitorCreator.hpp"
#include "workers/Worker.hpp"
#include "workers/WorkersController.hpp"

using namespace level_test;

class StressPark : public LevelTest
{
};

TEST_F(StressPark, OpensFullAndKeepsRunning)
{
    ASSERT_TRUE(engine.LoadSceneNow("StressPark"));
    Frame();

    const auto trampolines = scene().FindObjectsOfType<TrampolineController>();
    ASSERT_EQ(trampolines.size(), 100u);
    int jumpPoints = 0;
    for (const TrampolineController* t : trampolines)
    {
        ASSERT_TRUE(t->IsActive());
        EXPECT_EQ(t->indexPointJump, static_cast<int>(t->pointsJump.size()) - 1);
        EXPECT_EQ(t->trampolineInflate->GetPrecent(), 1.0f);
        jumpPoints += static_cast<int>(t->visitors.size());
    }
    // Every jump point has called a visitor; the rest wait in full queues.
    EXPECT_EQ(jumpPoints, 300);
    size_t queued = 0;
    for (const VisitorCreator* creator : scene().FindObjectsOfType<VisitorCreator>())
    {
        queued += creator->visitors.size();
        EXPECT_FALSE(creator->HasQueuePlace());
    }
    EXPECT_EQ(queued, 700u);
    EXPECT_EQ(scene().FindObjectsOfType<VisitorController>().size(), 1000u);
    EXPECT_EQ(scene().FindObjectsOfType<Worker>().size(), 100u);
    size_t coins = 0;
    for (const Coin* coin : scene().FindObjectsOfType<Coin>())
        coins += coin->_collider->Enabled() ? 1 : 0;
    EXPECT_EQ(coins, 10000u) << "coins lying ready to be picked up";
    EXPECT_GE(engine.Navigation().CrowdCapacity(), 1101);

    Frames(5 * 60);
    int jumping = 0;
    for (const VisitorController* v : scene().FindObjectsOfType<VisitorController>())
        jumping += v->isJumping ? 1 : 0;
    EXPECT_GT(jumping, 0) << "visitors reach the trampolines and jump";
    EXPECT_EQ(Problems(), "");
}
