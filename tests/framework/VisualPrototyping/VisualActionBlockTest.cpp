/*
 * Runs blocks of delayed actions on a simulated clock and compares which action ran and when.
 * Leading actions without delay run inside the call; the first delayed one starts a routine that
 * handles the rest and advances the block's cursor. Listeners write index and time into the
 * fixture's notes, which Take() empties, so immediate and later runs are checked apart. Later
 * tests destroy, move or restart a block while its routine is waiting.
 */
#include "../../platform/EngineFixture.hpp"

#include "framework/MB_Utilities.hpp"
#include "framework/VisualPrototyping/VisualActionBlock.hpp"

#include <cmath>
#include <memory>
#include <sstream>

using namespace platform;
using namespace Wren_Framework::VisualPrototyping;
using testing_support::Trace;

namespace
{
constexpr float Silent = -1000; // in the tables below: an action of 0.5 s without callbacks
// Unequal to 0, so it counts as a delay, yet it leaves MaxBlockDelay() at 0.
const float NaN = std::nanf("");

class FrameworkActionBlock : public testing_support::EngineTest
{
protected:
    static constexpr float Step = 0.25f; // exact in binary, so run times read as written

    // A block whose action i notes "i@t" when it runs, t in seconds since `start`.
    VisualActionBlock Block(const std::vector<float>& delays)
    {
        VisualActionBlock block;
        for (float d : delays)
        {
            VisualAction a;
            a.actionDelay = d == Silent ? 0.5f : d;
            // The index is copied before the push below, so it is the position this action is
            // about to take. Silent actions take a position too: in {0, Silent, 1} the last one
            // notes 2.
            if (d != Silent)
                a.action.AddListener([this, i = block.actionBlock.size()] { Note(Ran(i)); });
            block.actionBlock.push_back(std::move(a));
        }
        return block;
    }
    std::string Ran(size_t index) const
    {
        std::ostringstream s;
        s << index << "@" << engine.Time().time - start;
        return s.str();
    }

    // Set right before a block is executed, because the engine's clock runs on from case to case.
    double start = 0;
};
} // namespace

TEST_F(FrameworkActionBlock, RunsUndelayedActionsAtOnceAndTheRestOneByOneAfterTheirDelays)
{
    struct Case
    {
        std::vector<float> delays;
        Trace atOnce, later;
        bool routine;
        int cursor; // currentActionIndex afterwards; it starts at 9
        float maxDelay;
    };
    // Take {0, 1, 0, 2}: action 0 runs at once and the routine begins at action 1, which runs at
    // 1. Action 2 has no delay but still costs a frame of 0.25, giving 1.25, and action 3 follows
    // 2 s later at 3.25. The cursor ends at 4, one past the last action. Rows that start no
    // routine leave it at 9.
    const Case cases[] = {
        {{0, 0}, {"0@0", "1@0"}, {}, false, 9, 0},
        {{0, 1, 0, 2}, {"0@0"}, {"1@1", "2@1.25", "3@3.25"}, true, 4, 2},
        {{1, 0}, {}, {"0@1", "1@1.25"}, true, 2, 1},
        {{}, {}, {}, false, 9, 0},
        {{-1, -2}, {}, {"0@0.25", "1@0.5"}, true, 2, 0}, // not 0, hence delays: one frame each
        {{NaN, 0}, {}, {"0@0.25", "1@0.5"}, true, 2, 0},
        {{0, Silent, 1}, {"0@0"}, {"2@1.5"}, true, 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.delays));
        VisualActionBlock block = Block(c.delays);
        block.currentActionIndex = 9;
        EXPECT_EQ(block.MaxBlockDelay(), c.maxDelay);

        start = engine.Time().time;
        block.ExecuteActionBlock();
        EXPECT_EQ(Take(), c.atOnce);
        EXPECT_EQ(engine.Routines().RunningCount(), c.routine ? 1u : 0u);
        // 20 frames of 0.25 s make 5 s, well past the latest run at 3.25.
        Frames(20, Step);
        EXPECT_EQ(Take(), c.later);
        EXPECT_EQ(block.currentActionIndex, c.cursor);
        EXPECT_EQ(engine.Routines().RunningCount(), 0u);
    }
}

TEST_F(FrameworkActionBlock, TheRoutineRunsOnTheHostAndGoesOnWhenItsStarterIsDestroyed)
{
    struct Owner : Component
    {
        VisualActionBlock block;
    };
    GameObject& object = Make("Prototyper");
    Owner& owner = object.AddComponent<Owner>();
    owner.block = Block({0, 1, 1});
    start = engine.Time().time;
    owner.block.ExecuteActionBlock();
    ASSERT_NE(scene().Find("MB_Utilities"), nullptr);
    EXPECT_EQ(Take(), (Trace{"0@0"}));

    // The block dies with its component, so the waiting routine can't depend on the block still
    // being there.
    scene().Destroy(&object);
    Frames(12, Step);
    EXPECT_EQ(scene().Find("Prototyper"), nullptr);
    EXPECT_EQ(Take(), (Trace{"1@1", "2@2"})) << "the block's remains go on running";
}

TEST_F(FrameworkActionBlock, ABlockMovedWhileItsRoutineWaitsKeepsItsCursorAdvancing)
{
    std::vector<VisualActionBlock> blocks;
    blocks.push_back(Block({1, 1}));
    start = engine.Time().time;
    blocks[0].ExecuteActionBlock();
    // The cursor checked below is read at the new address, so the routine must follow the block
    // and not its old storage.
    blocks.resize(64); // moves blocks[0] to new storage
    Frames(12, Step);
    EXPECT_EQ(Take(), (Trace{"0@1", "1@2"}));
    EXPECT_EQ(blocks[0].currentActionIndex, 2);
}

TEST_F(FrameworkActionBlock, OverlappingExecutionsShareTheBlocksCursor)
{
    VisualActionBlock block = Block({1, 1, 1});
    start = engine.Time().time;
    block.ExecuteActionBlock();
    Frames(2, Step);
    // The first routine already waits for action 0 until 1, and this one waits for it until 1.5.
    // An action is chosen before its wait, so 0 runs twice. The first routine then takes 1, due at
    // 2, and the second takes 2, due at 2.5. Four runs move the cursor from 0 to 4, past the three
    // actions.
    block.ExecuteActionBlock(); // resets the cursor to the first delayed action
    Frames(20, Step);
    // Each routine runs the action at the cursor and moves it on, so they take turns.
    EXPECT_EQ(Take(), (Trace{"0@1", "0@1.5", "1@2", "2@2.5"}));
    EXPECT_EQ(block.currentActionIndex, 4);
}
