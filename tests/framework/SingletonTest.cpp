/*
 * Takes a singleton component through on-demand creation, adoption from the scene, duplication,
 * lookup before its creation hook, and disabling. The tests share one component type and judge the
 * outcome by pointer identity, object count, persistence and the static destroyed flag. Instance()
 * is what creates or finds the component, while the creation hook decides whether a further one
 * may stay.
 */
#include "../platform/EngineFixture.hpp"

#include "framework/Singleton.hpp"

using namespace platform;

namespace
{
class Jukebox : public Wren_Framework::Singleton<Jukebox>
{
public:
    static bool Destroyed() { return isDestroyed; }
};

using FrameworkSingleton = testing_support::EngineTest;
} // namespace

TEST_F(FrameworkSingleton, TheFirstUseCreatesOnePersistentInstanceNamedAfterTheType)
{
    Jukebox* first = Jukebox::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().Name(), "Jukebox");
    EXPECT_TRUE(first->gameObject().IsPersistent());
    EXPECT_EQ(Jukebox::Instance(), first);
    EXPECT_EQ(scene().ObjectCount(), 1u);
}

TEST_F(FrameworkSingleton, AnInstancePlacedInTheSceneIsTheOneHandedOut)
{
    GameObject& placed = Make("Placed");
    Jukebox& jukebox = placed.AddComponent<Jukebox>();
    // No second object appears: the count below stays at 1, so Instance() returned the component
    // already placed.
    EXPECT_EQ(Jukebox::Instance(), &jukebox);
    EXPECT_TRUE(placed.IsPersistent());
    EXPECT_EQ(scene().ObjectCount(), 1u);
}

// The duplicate's disable hook leaves the registered instance in service.
TEST_F(FrameworkSingleton, ASecondInstanceDestroysItsObjectAndLeavesTheFirstInService)
{
    Jukebox* first = Jukebox::Instance();
    GameObject& second = Make("Second");
    second.AddComponent<Jukebox>();
    // Destruction is only pending here. The object leaves the scene during the next frame, which
    // is why Find() is asked after Frames(1).
    EXPECT_TRUE(second.IsDestroyPending());
    EXPECT_FALSE(second.IsPersistent());
    Frames(1);
    EXPECT_EQ(scene().Find("Second"), nullptr);
    // Had the duplicate set this flag, Instance() would return null from here on, as it does after
    // a disable.
    EXPECT_FALSE(Jukebox::Destroyed());
    EXPECT_EQ(Jukebox::Instance(), first);
}

// A component registered by Instance() before its creation hook ran is kept by that hook.
TEST_F(FrameworkSingleton, AnInstanceFoundBeforeItsCreationHookIsKeptByThatHook)
{
    scene().BeginBatch(); // the loader's dormant phase: objects exist, hooks wait
    GameObject& placed = Make("Placed");
    Jukebox& jukebox = placed.AddComponent<Jukebox>();
    EXPECT_EQ(Jukebox::Instance(), &jukebox);
    // The waiting hook now runs and finds its own component registered. It must not mistake itself
    // for a duplicate, or the object would be gone after the frame.
    scene().EndBatch(true);
    Frames(1);
    EXPECT_EQ(scene().Find("Placed"), &placed);
    EXPECT_TRUE(placed.IsPersistent());
    EXPECT_EQ(Jukebox::Instance(), &jukebox);
}

TEST_F(FrameworkSingleton, OnceTheInstanceIsDisabledNoneIsHandedOutOrCreated)
{
    Jukebox::Instance()->SetEnabled(false);
    EXPECT_TRUE(Jukebox::Destroyed());
    EXPECT_EQ(Jukebox::Instance(), nullptr);
    Make("Late").AddComponent<Jukebox>();
    EXPECT_EQ(Jukebox::Instance(), nullptr);
    // The two objects are the first instance's and "Late"; the refused calls added none.
    EXPECT_EQ(scene().ObjectCount(), 2u);
}
