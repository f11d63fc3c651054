/*
 * Tests sequences, which place tweens, pauses and callbacks on one timeline and run them as a
 * single tween. The tests build a sequence from the fixture's value and a second float, step the
 * engine in frames of 0.1 s, and read the order of events from the shared log. A sequence left as
 * a temporary starts without Play, while one held in a named builder is played explicitly.
 * Expected values follow from the time elapsed inside the current step.
 */
#include "TweenFixture.hpp"

#include "platform/log/Log.hpp"

namespace tween_test
{
namespace
{
class TweenSequence : public TweenFixture
{
protected:
    // A second property, so that two steps can overlap without writing the same float.
    float other = 0;

    TweenBuilder OtherTo(float end, float duration)
    {
        return tweens.To([this] { return other; }, [this](float v) { other = v; }, end, duration)
            .SetEase(Ease::Linear);
    }

    // Frames of 0.1 s, noting which frame each entry of the log arrived in.
    std::vector<std::string> Run(int frames)
    {
        std::vector<std::string> timed;
        // Starts behind the entries already logged, so only events from this call are reported,
        // and frame numbers count from this call too. The log itself keeps everything.
        size_t seen = log.size();
        for (int f = 1; f <= frames; ++f)
        {
            engine.Frame(0.1f);
            for (; seen < log.size(); ++seen)
                timed.push_back(log[seen] + "@" + std::to_string(f));
        }
        return timed;
    }
};

TEST_F(TweenSequence, AStepReadsItsStartValueWhenTheSequenceReachesIt)
{
    // The steps cover 0 to 0.5 s, 0.5 to 1.0 s and, after the pause, 1.2 to 1.7 s.
    tweens.Sequence()
        .Append(ValueTo(10.0f, 0.5f))
        .Append(ValueTo(20.0f, 0.5f))
        .AppendInterval(0.2f)
        .Append(OtherTo(1.0f, 0.5f));
    Frames(3);
    other = 3.0f; // changed after the sequence was built, before its step begins
    // Eight frames make 0.8 s, which is 0.6 of the second step: 10 + 10 * 0.6 = 16.
    Frames(5);
    EXPECT_FLOAT_EQ(value, 16.0f); // from 10 at 0.5 s, not from 0
    Frames(4);
    EXPECT_FLOAT_EQ(value, 20.0f);
    EXPECT_FLOAT_EQ(other, 3.0f);
    // At 1.5 s the last step is 0.3 / 0.5 = 0.6 of the way from 3 to 1, which gives 1.8.
    Frames(3); // the last step began at 1.2 s from 3
    EXPECT_FLOAT_EQ(other, 3.0f - 2.0f * 0.6f);
}

TEST_F(TweenSequence, StepsAndCallbacksRunInTimelineOrder)
{
    SequenceBuilder seq = tweens.Sequence();
    // Join starts "b" together with "a" at 0, and the longer of the two moves the end to 0.4 s.
    // The pause takes it to 0.5 s, where the callback sits, and "c" ends at 0.6 s. The inserted
    // callback at 0.3 s leaves the length alone.
    seq.Append(ValueTo(1.0f, 0.2f).OnComplete(Note("a")))
        .Join(OtherTo(1.0f, 0.4f).OnComplete(Note("b")))
        .AppendInterval(0.1f)
        .AppendCallback(Note("callback"))
        .Append(ValueTo(0.0f, 0.1f).OnComplete(Note("c")))
        .InsertCallback(0.3f, Note("inserted"))
        .OnComplete(Note("sequence"));
    EXPECT_FLOAT_EQ(seq.Duration(), 0.6f);
    seq.Play();
    EXPECT_EQ(Run(8),
              (std::vector<std::string>{"a@2", "inserted@3", "b@4", "callback@5", "c@6", "sequence@6"}));
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenSequence, JoinAndInsertPlaceStepsInTime)
{
    SequenceBuilder seq = tweens.Sequence();
    // "second" runs from 0.4 to 0.6 s and "joined" from 0.4 to 0.8 s, so the joined step sets the
    // length. Insert takes an absolute time: that step runs from 0.1 to 0.2 s, beside the first.
    seq.Append(ValueTo(1.0f, 0.4f).OnComplete(Note("first")))
        .Append(ValueTo(2.0f, 0.2f).OnComplete(Note("second")))
        .Join(OtherTo(1.0f, 0.4f).OnComplete(Note("joined")))
        .Insert(0.1f, tweens.To([] { return 0.0f; }, [](float) {}, 1.0f, 0.1f).OnComplete(Note("inserted")));
    EXPECT_FLOAT_EQ(seq.Duration(), 0.8f);
    seq.Play();
    EXPECT_EQ(Run(9), (std::vector<std::string>{"inserted@2", "first@4", "second@6", "joined@8"}));
}

TEST_F(TweenSequence, CallbacksAtTheSameTimeRunInTheOrderAdded)
{
    tweens.Sequence()
        .AppendCallback(Note("1"))
        .AppendCallback(Note("2"))
        .Append(ValueTo(1.0f, 0.0f).OnComplete(Note("3")))
        .AppendCallback(Note("4"))
        .OnComplete(Note("whole"));
    EXPECT_EQ(Run(2), (std::vector<std::string>{"1@1", "2@1", "3@1", "4@1", "whole@1"}));
}

TEST_F(TweenSequence, AnIntervalAloneDelaysTheCompletion)
{
    tweens.Sequence().AppendInterval(0.3f).OnComplete(Note("burst"));
    // With nothing on its timeline a sequence still completes, at its first update.
    tweens.Sequence().OnComplete(Note("empty"));
    EXPECT_EQ(Run(4), (std::vector<std::string>{"empty@1", "burst@3"}));
}

TEST_F(TweenSequence, KillingTheSequenceStopsItsStepsWithoutCallbacks)
{
    TweenBuilder step = ValueTo(1.0f, 1.0f).OnComplete(Note("step"));
    // Taken before the step is appended; it stays valid for as long as the step belongs to the
    // sequence.
    TweenHandle stepHandle = step.Handle();
    TweenHandle h = tweens.Sequence().Append(step).OnComplete(Note("sequence")).Play();
    Frames(3);
    EXPECT_TRUE(tweens.IsActive(stepHandle));
    EXPECT_EQ(tweens.ActiveCount(), 1u); // steps are not counted
    tweens.Kill(h);
    EXPECT_FALSE(tweens.IsActive(stepHandle));
    Frames(20);
    EXPECT_FLOAT_EQ(value, 0.3f);
    EXPECT_TRUE(log.empty());
}

// Killing a step leaves its time on the timeline: the second step still begins at 0.5 s and the
// whole ends at 0.7 s, which is two frames plus five. The value stays at 0.2 / 0.5 = 0.4.
TEST_F(TweenSequence, AStepKilledOnItsOwnIsSkipped)
{
    TweenBuilder first = ValueTo(1.0f, 0.5f).OnComplete(Note("first"));
    TweenHandle firstHandle = first.Handle();
    tweens.Sequence().Append(first).Append(OtherTo(1.0f, 0.2f)).OnComplete(Note("sequence"));
    Frames(2);
    tweens.Kill(firstHandle);
    EXPECT_FALSE(tweens.IsActive(firstHandle));
    EXPECT_EQ(Run(6), (std::vector<std::string>{"sequence@5"}));
    EXPECT_FLOAT_EQ(value, 0.4f);
    EXPECT_FLOAT_EQ(other, 1.0f);
}

TEST_F(TweenSequence, LoopsReplayEveryStepFromItsFirstStartValue)
{
    tweens.Sequence()
        .Append(ValueTo(1.0f, 0.5f).OnComplete(Note("step")))
        .AppendCallback(Note("callback"))
        .SetLoops(2)
        .OnComplete(Note("sequence"));
    // At 0.7 s the second lap is 0.2 / 0.5 = 0.4 of the way from 0. Had the step read its start
    // again, it would have begun at 1 and stayed there.
    Frames(7);
    EXPECT_FLOAT_EQ(value, 0.4f);
    EXPECT_EQ(Run(4), (std::vector<std::string>{"step@3", "callback@3", "sequence@3"}));
    EXPECT_EQ(log, (std::vector<std::string>{"step", "callback", "step", "callback", "sequence"}));

    log.clear();
    // The first sequence left the value at 1, and the next one captures its start from here.
    value = 0;
    tweens.Sequence().Append(ValueTo(1.0f, 0.5f)).AppendCallback(Note("lap")).SetLoops(-1);
    // 2.6 s are five whole laps of 0.5 s and 0.1 s of the sixth, hence five entries and a value of
    // 0.2.
    Frames(26);
    EXPECT_EQ(log.size(), 5u);
    EXPECT_NEAR(value, 0.2f, 1e-5f);
}

TEST_F(TweenSequence, CompleteRunsTheStepsStillToComeThenTheWhole)
{
    TweenHandle h = tweens.Sequence()
                        .Append(ValueTo(1.0f, 0.2f).OnComplete(Note("a")))
                        .Append(OtherTo(5.0f, 0.5f).OnComplete(Note("b")))
                        .OnComplete(Note("sequence"))
                        .Play();
    // At 0.3 s "a" has already run and "b" is under way, so completing must not run "a" a second
    // time.
    Frames(3);
    EXPECT_TRUE(tweens.Complete(h));
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "sequence"}));
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_FLOAT_EQ(other, 5.0f);
    EXPECT_FALSE(tweens.IsActive(h));
}

TEST_F(TweenSequence, KillingTheSequenceFromAStepCallbackStopsTheRest)
{
    // Declared first because the callback captures it by reference; it holds the real handle
    // before any frame runs the step.
    TweenHandle h{};
    h = tweens.Sequence()
            .Append(ValueTo(1.0f, 0.1f).OnComplete([&] { tweens.Kill(h); }))
            .AppendCallback(Note("after"))
            .OnComplete(Note("sequence"))
            .Play();
    Frames(5);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

// A step that never ended would keep the sequence from ever finishing, so its loop count is
// dropped with a log message and it plays for 0.2 s.
TEST_F(TweenSequence, AnEndlessStepRunsOnce)
{
    LogCapture capture;
    tweens.Sequence().Append(ValueTo(1.0f, 0.2f).SetLoops(-1)).OnComplete(Note("sequence"));
    EXPECT_TRUE(capture.Contains("endless"));
    EXPECT_EQ(Run(3), (std::vector<std::string>{"sequence@2"}));
}
} // namespace
} // namespace tween_test
