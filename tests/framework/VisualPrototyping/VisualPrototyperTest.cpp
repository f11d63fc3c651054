/*
 * Covers the path from a trigger to action blocks: a key or timer fires an event, the prototyper
 * runs the block at its press count, and its subscribers run theirs at the same index. Helpers
 * build labelled blocks, whose runs go to the fixture's notes, while trigger switches and timer
 * routines are followed through the log. A prototyper starts its trigger in the first frame after
 * creation, so tests wire it up, run a frame and only then fire. Triggers are shared assets, so
 * several tests watch who stays subscribed and who keeps them alive.
 */
#include "../../platform/EngineFixture.hpp"

#include "framework/MB_Utilities.hpp"
#include "framework/VisualPrototyping/VisualPrototyping.hpp"
#include "platform/input/InputSystem.hpp"
#include "platform/scene/GameObject.hpp"

#include <memory>
#include <sstream>

using namespace platform;
using namespace Wren_Framework::VisualPrototyping;
using testing_support::Trace;

namespace
{
class FrameworkPrototyper : public testing_support::EngineTest
{
protected:
    static constexpr float Step = 0.25f; // exact in binary, so times read as written

    // A block whose action i notes "<label>.i@t" when it runs, t in seconds since `start`.
    VisualActionBlock Block(const std::string& label, const std::vector<float>& delays)
    {
        VisualActionBlock block;
        for (float d : delays)
        {
            VisualAction a;
            a.actionDelay = d;
            // The label is copied because the parameter is gone by the time the action runs. The
            // index is taken before the push, so it equals the action's position.
            a.action.AddListener([this, label, i = block.actionBlock.size()]
                                 { Note(label + "." + std::to_string(i) + At()); });
            block.actionBlock.push_back(std::move(a));
        }
        return block;
    }
    std::string At() const
    {
        std::ostringstream s;
        s << "@" << engine.Time().time - start;
        return s.str();
    }
    template <class T>
    std::shared_ptr<T> Trigger(const std::string& name)
    {
        auto t = std::make_shared<T>();
        // The name shows up in the log lines about switching triggers.
        t->SetName(name);
        return t;
    }
    VisualPrototyper& Prototyper(std::shared_ptr<VisualActionAbstractTrigger> trigger,
                                 std::vector<VisualActionBlock> blocks, const std::string& name = "Proto")
    {
        auto& p = Make(name).AddComponent<VisualPrototyper>();
        // Assigned after AddComponent, which is early enough because the trigger is started only
        // in the next frame.
        p.visualActionTrigger = std::move(trigger);
        p.actionBlocks = std::move(blocks);
        return p;
    }
    VisualPrototyperSubscriber& Subscriber(std::vector<VisualActionBlock> blocks)
    {
        // The subscriber looks for a prototyper inside this call, so one has to be in the scene
        // already. Its blocks are assigned after it has joined.
        auto& s = Make("Subscriber").AddComponent<VisualPrototyperSubscriber>();
        s.visualActions = std::move(blocks);
        return s;
    }
    void Press(Key key)
    {
        // Press and release get a frame each, so the key is up again before the next call and a
        // repeated press counts as a new one.
        engine.Input().Push(InputEvent::KeyDown(key));
        Frames(1);
        engine.Input().Push(InputEvent::KeyUp(key));
        Frames(1);
    }
    // Lines logged since the last call.
    Trace Lines()
    {
        // The log itself is left alone and only the read position moves. Calling this without
        // using the result skips the lines so far.
        Trace lines;
        const auto& entries = log.Entries();
        for (; seenLines < entries.size(); ++seenLines)
            lines.push_back(entries[seenLines].text);
        return lines;
    }

    double start = 0;
    size_t seenLines = 0;
};
} // namespace

TEST_F(FrameworkPrototyper, EachPressRunsTheNextBlockOfThePrototyperAndOfEverySubscriber)
{
    auto keys = Trigger<VisualActionButtonTrigger>("Keys");
    keys->triggerButtonCode = Key::Space;
    VisualPrototyper& p = Prototyper(keys, {Block("P0", {0}), Block("P1", {0}), Block("P2", {0})});
    Subscriber({Block("S0", {0}), Block("S1", {0}), Block("S2", {0}), Block("S3", {0})});
    ASSERT_EQ(p.subscribers.size(), 1u) << "joined in its creation hook";
    Frames(1); // the prototyper starts its trigger
    EXPECT_EQ(keys->OnVisualActionTriggered.Count(), 1u);
    EXPECT_EQ(engine.Routines().RunningCount(), 1u);

    // The prototyper has three blocks and the subscriber four. The fourth press therefore runs
    // only S3 and the fifth nothing, yet the count reaches 5.
    const Trace perPress[] = {{"P0.0", "S0.0"}, {"P1.0", "S1.0"}, {"P2.0", "S2.0"}, {"S3.0"}, {}};
    for (size_t i = 0; i < std::size(perPress); ++i)
    {
        start = engine.Time().time;
        Press(Key::Space);
        Trace ran = Take();
        // Only the order matters here, so the time after '@' is cut off.
        for (auto& line : ran)
            line = line.substr(0, line.find('@'));
        EXPECT_EQ(ran, perPress[i]) << "press " << i;
        EXPECT_EQ(p.triggerPressCount, int(i + 1)) << "firings past the last block still count";
    }
    Press(Key::Enter);
    EXPECT_TRUE(Take().empty()) << "only its own key fires the trigger";
    EXPECT_EQ(p.triggerPressCount, 5);
}

TEST_F(FrameworkPrototyper, ASubscriberWithoutAPrototyperInTheSceneJoinsNothing)
{
    // Created before the prototyper on purpose: the search happens once, at creation, and isn't
    // repeated when a prototyper appears later.
    Subscriber({Block("S0", {0})});
    auto keys = Trigger<VisualActionButtonTrigger>("Keys");
    keys->triggerButtonCode = Key::Space;
    VisualPrototyper& p = Prototyper(keys, {Block("P0", {0})});
    Frames(1);
    Press(Key::Space);
    EXPECT_TRUE(p.subscribers.empty());
    EXPECT_EQ(Take().size(), 1u);
}

TEST_F(FrameworkPrototyper, TheTimerWaitsItsTickPlusTheLongestDelayOfTheFiringJustRun)
{
    auto timer = Trigger<VisualActionTimerTrigger>("Timer");
    timer->tickDuration = 1;
    // Firing 0: longest delay 3 (not the sum 4). Firing 1: the subscriber's 2 beats the
    // prototyper's 0. Firing 2 has no block anywhere: the plain tick.
    Prototyper(timer, {Block("P0", {0, 1, 3}), Block("P1", {0})});
    // The empty first block keeps the subscriber's index in step, so S1 belongs to firing 1 and
    // adds no delay to firing 0.
    Subscriber({{}, Block("S1", {0, 2})});
    // Subscribed before the prototyper starts, so "fire" is noted ahead of the actions of the same
    // firing.
    EventToken fired = timer->OnVisualActionTriggered.Subscribe([this] { Note("fire" + At()); });

    Frames(1);
    start = engine.Time().time;
    EXPECT_EQ(Lines(), (Trace{"Started coroutine with id 0"}));
    Frames(int(11 / Step), Step);
    // The first tick ends at 1. The next firing comes after 1 + 3 seconds, at 5, and the one after
    // that 1 + 2 seconds later, at 8. From then on no block is left and the plain tick gives 9, 10
    // and 11.
    EXPECT_EQ(Take(), (Trace{"fire@1", "P0.0@1", "P0.1@2", "P0.2@5", "fire@5", "P1.0@5", "S1.0@5", "S1.1@7",
                             "fire@8", "fire@9", "fire@10", "fire@11"}));
    // A firing without blocks leaves no delay behind from the earlier ones.
    EXPECT_EQ(timer->blockDelay, 0);
    timer->OnVisualActionTriggered.Unsubscribe(fired);
}

TEST_F(FrameworkPrototyper, SwitchingToTheSameTriggerIsRefusedAndToAnotherGoesOnWithTheNextBlock)
{
    auto timer = Trigger<VisualActionTimerTrigger>("Timer");
    auto keys = Trigger<VisualActionButtonTrigger>("Keys");
    keys->triggerButtonCode = Key::Space;
    VisualPrototyper& p = Prototyper(timer, {Block("B0", {0}), Block("B1", {0}), Block("B2", {0})});
    Frames(1);
    start = engine.Time().time;
    // Drops the line about the timer's start, so the next check sees only what the switch logs.
    Lines();

    p.SwitchTrigger(timer);
    EXPECT_EQ(Lines(), (Trace{"Attempted to set the same trigger. That is now allowed. Skipping...\n"
                              "Current Trigger: Timer, New Trigger: Timer"}));
    Frames(int(1 / Step), Step);
    // The firing comes 1 s after the original start, so the refused switch didn't restart the
    // tick.
    EXPECT_EQ(Take(), (Trace{"B0.0@1"})) << "the trigger kept running";

    p.SwitchTrigger(keys);
    // The switch is logged before the old timer is stopped. The button trigger adds no line of its
    // own when it starts or is disposed.
    EXPECT_EQ(Lines(),
              (Trace{"Trigger at Proto was switched from Timer to Keys", "Stopped coroutine with id 0"}));
    EXPECT_EQ(p.visualActionTrigger, keys);
    EXPECT_EQ(timer->OnVisualActionTriggered.Count(), 0u);
    Frames(int(3 / Step), Step);
    EXPECT_TRUE(Take().empty()) << "the old timer was disposed";

    Press(Key::Space);
    ASSERT_EQ(Take().size(), 1u);
    // One firing came from the timer and one from the key. The count belongs to the prototyper and
    // survives the switch, so the key continued at block 1.
    EXPECT_EQ(p.triggerPressCount, 2) << "the count goes on: block 1 ran";

    // Null is accepted as having no trigger, and its name is logged as empty text.
    p.SwitchTrigger(nullptr);
    EXPECT_EQ(Lines(), (Trace{"Trigger at Proto was switched from Keys to "}));
    Press(Key::Space);
    EXPECT_TRUE(Take().empty()) << "the key trigger was disposed";
    // Null against null counts as the same trigger and is refused like any other repeat.
    p.SwitchTrigger(nullptr);
    EXPECT_EQ(Lines(), (Trace{"Attempted to set the same trigger. That is now allowed. Skipping...\n"
                              "Current Trigger: , New Trigger: "}));
}

// Mended: the trigger asset outlives the prototyper; a destroyed one used to stay subscribed and
// be called after it was freed.
TEST_F(FrameworkPrototyper, ADestroyedPrototyperLeavesItsTriggerWhichGoesOnForOthers)
{
    auto timer = Trigger<VisualActionTimerTrigger>("Timer");
    VisualPrototyper& gone = Prototyper(timer, {Block("Gone", {0}), Block("Gone", {0})}, "Gone");
    VisualPrototyper& stays = Prototyper(timer, {Block("Stays0", {0}), Block("Stays1", {0})}, "Stays");
    Frames(1);
    EXPECT_EQ(timer->OnVisualActionTriggered.Count(), 2u);
    // Only this prototyper's subscription may go. Disposing of the shared timer here would silence
    // the other one too.
    scene().Destroy(&gone.gameObject());
    Frames(1);
    EXPECT_EQ(timer->OnVisualActionTriggered.Count(), 1u);
    Frames(int(2.5f / Step), Step);
    Trace ran = Take();
    for (auto& line : ran)
        line = line.substr(0, line.find('@'));
    // Four firings arrive in these 2.5 s, but there are just two blocks, so the last two run
    // nothing and are only counted.
    EXPECT_EQ(ran, (Trace{"Stays0.0", "Stays1.0"}));
    // Both started the shared timer, each start a tick chain of its own: two firings a second.
    EXPECT_EQ(stays.triggerPressCount, 4);
}

// Mended: a timer handed data of another kind keeps its delay.
TEST_F(FrameworkPrototyper, TheTimerTakesTimerDataAndIgnoresAnyOther)
{
    // Passes as trigger data but isn't the timer's kind, so the 2.5 stored before must survive it.
    struct OtherData : VisualActionTriggerData
    {
    };
    VisualActionTimerTrigger timer;
    timer.UpdateData(VisualActionTimerTriggerData(2.5f));
    EXPECT_EQ(timer.blockDelay, 2.5f);
    timer.UpdateData(OtherData{});
    EXPECT_EQ(timer.blockDelay, 2.5f);

    VisualActionButtonTrigger keys;
    keys.UpdateData(VisualActionTimerTriggerData(2.5f)); // nothing to store
}

// Mended: each tick awaited a new nested routine and never unwound, so the chain grew by a frame a
// tick and stopping it after a long run overflowed the stack destroying them.
TEST_F(FrameworkPrototyper, ATimerStopsCleanlyAfterTwoDaysOfOneSecondTicks)
{
    auto timer = Trigger<VisualActionTimerTrigger>("Timer");
    int fired = 0;
    EventToken counting = timer->OnVisualActionTriggered.Subscribe([&] { ++fired; });
    // Started by hand with no prototyper attached, so no block delay is added and a frame of 1 s
    // equals one tick.
    timer->StartTracking();
    // At 86,400 seconds a day, 200,000 ticks come to about 2.3 days.
    const int ticks = 200000;
    Frames(ticks, 1.0f);
    EXPECT_EQ(fired, ticks);
    // The number of running routines must not grow with the number of ticks.
    EXPECT_EQ(engine.Routines().RunningCount(), 1u);
    timer->Dispose();
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
    EXPECT_EQ(Lines(), (Trace{"Started coroutine with id 0", "Stopped coroutine with id 0"}));
    timer->OnVisualActionTriggered.Unsubscribe(counting);
}

// Mended: a prototyper holding the only reference to its trigger freed it from inside the
// trigger's own event call when one of its actions switched triggers.
TEST_F(FrameworkPrototyper, AnActionMaySwitchAwayFromTheTriggerThatFiredIt)
{
    auto keys = Trigger<VisualActionButtonTrigger>("Keys");
    keys->triggerButtonCode = Key::Space;
    auto nextTimer = Trigger<VisualActionTimerTrigger>("NextTimer");
    // Weak references let the test see when a trigger is released without keeping it alive.
    std::weak_ptr<VisualActionAbstractTrigger> firstTimer, firstKeys = keys;
    VisualPrototyper* p = nullptr;
    auto switchTo = [&](std::shared_ptr<VisualActionAbstractTrigger>& next)
    {
        VisualActionBlock block;
        VisualAction a;
        // The next trigger is moved out only when the action runs, so the variable handed in must
        // live until then. `p` is captured by reference because it is set only after the blocks
        // are built.
        a.action.AddListener([&] { p->SwitchTrigger(std::move(next)); });
        block.actionBlock.push_back(std::move(a));
        return block;
    };
    // Moving empties the first two variables. Once an action hands its trigger over, the
    // prototyper holds the sole reference.
    std::shared_ptr<VisualActionAbstractTrigger> toKeys = std::move(keys), toTimer = std::move(nextTimer);
    {
        auto timer = Trigger<VisualActionTimerTrigger>("Timer");
        firstTimer = timer;
        // Block 0 switches from the timer to the keys, block 1 from the keys to the second timer,
        // and block 2 only notes that it ran.
        p = &Prototyper(std::move(timer), {switchTo(toKeys), switchTo(toTimer), Block("B2", {0})});
    }
    Frames(1);
    Lines();

    Frames(int(1 / Step), Step); // the first timer fires block 0
    EXPECT_TRUE(firstTimer.expired()) << "released once its event has returned";
    EXPECT_EQ(Lines(),
              (Trace{"Trigger at Proto was switched from Timer to Keys", "Stopped coroutine with id 0"}));
    Press(Key::Space); // the keys fire block 1
    // The same release has to work for a key trigger, which is replaced during its own event as
    // well.
    EXPECT_TRUE(firstKeys.expired());
    EXPECT_EQ(Lines(),
              (Trace{"Trigger at Proto was switched from Keys to NextTimer", "Started coroutine with id 0"}));
    start = engine.Time().time;
    Frames(int(1 / Step), Step);
    Trace ran = Take();
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].substr(0, ran[0].find('@')), "B2.0");
    // Each of the three triggers fired once, and the shared count led them through blocks 0, 1 and
    // 2.
    EXPECT_EQ(p->triggerPressCount, 3);
}
