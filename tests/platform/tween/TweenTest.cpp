/*
 * Tests single tweens and the manager that runs them: timing, loops, delays, handles, links to
 * objects and calls made from inside an update. A tween is built from a getter, a setter, an end
 * value and a duration; it reads its start when it first runs and then writes through the setter
 * once its time advances. The tests watch the fixture's value, its count of setter calls and
 * completion flags. Most of them step frames of 0.1 s, so the frame count divided by ten is the
 * elapsed time in seconds.
 */
#include "TweenFixture.hpp"

#include "platform/log/Log.hpp"
#include "platform/scene/Component.hpp"

namespace tween_test
{
namespace
{
using TweenTest = TweenFixture;

// Gives the link test a field inside a component, which is freed together with its object.
struct Holder : Component
{
    float weight = 0;
};

// One pairing of duration and frame time, with the frame in which the tween has to end.
struct TimingCase
{
    float duration;
    float dt;
    int frames; // the frame whose update reaches the end
};

// Joins the engine fixture with the parameter interface, so that each case gets a fresh engine.
class TweenTiming : public TweenFixture, public ::testing::WithParamInterface<TimingCase>
{
};

TEST_P(TweenTiming, EndsAtTheUpdateWhereSummedFrameTimeReachesTheDuration)
{
    const TimingCase c = GetParam();
    int completions = 0;
    ValueTo(1.0f, c.duration).OnComplete([&] { ++completions; }).Play();
    // Stops one frame short of the end, where the callback must not have run yet.
    Frames(c.frames - 1, c.dt);
    EXPECT_EQ(completions, 0);
    // With a single frame nothing has been updated so far, so there is no partial value to look
    // at.
    if (c.frames > 1)
    {
        EXPECT_LT(value, 1.0f);
    }
    Frames(1, c.dt);
    EXPECT_EQ(completions, 1);
    // Compared exactly: the last write has to be the end value itself and not an interpolation
    // that lands near it.
    EXPECT_EQ(value, 1.0f);
    // Further frames must not bring the callback back.
    Frames(3, c.dt);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

// 0.25 s in steps of 0.1 s ends at frame 3, since 0.2 is too short and 0.3 is past it. Steps such
// as 1/60 s have no exact float form, yet 120 of them have to count as 2 s. A duration of 0 ends
// at the first update.
INSTANTIATE_TEST_SUITE_P(TweenDurations, TweenTiming,
                         ::testing::Values(TimingCase{0.5f, 0.1f, 5}, TimingCase{0.3f, 0.1f, 3},
                                           TimingCase{0.25f, 0.1f, 3}, TimingCase{1.0f, 0.02f, 50},
                                           TimingCase{2.0f, 1.0f / 60.0f, 120}, TimingCase{0.0f, 0.1f, 1}));

TEST_F(TweenTest, ReadsItsStartValueAtItsFirstUpdate)
{
    ValueTo(10.0f, 1.0f).Play();
    value = 4.0f; // after creation, before the first update
    // Halfway from 4 to 10 is 7; a start of 0, read at creation, would give 5.
    Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(value, 7.0f);
}

TEST_F(TweenTest, UsesTheDefaultEaseWhenNoneIsSet)
{
    static_assert(DefaultEase == Ease::OutQuad);
    // Built without ValueTo, which would set the linear ease. OutQuad at 0.5 is 1 - 0.5 * 0.5 =
    // 0.75.
    tweens.To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f);
    Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(value, EaseValue(Ease::OutQuad, 0.5f));
    EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST_F(TweenTest, KillStopsWhereItStandsWithoutTheCallback)
{
    bool completed = false;
    TweenHandle h = ValueTo(1.0f, 1.0f).OnComplete([&] { completed = true; }).Play();
    EXPECT_TRUE(tweens.IsActive(h));
    Frames(2);
    tweens.Kill(h);
    EXPECT_FALSE(tweens.IsActive(h));
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    // Far beyond the planned end at 1 s, so a tween that was still running would show in the value
    // or the flag.
    Frames(20);
    EXPECT_FLOAT_EQ(value, 0.2f);
    EXPECT_FALSE(completed);
}

// A handle names one particular tween and not just a slot, so old handles stay harmless after
// their slot has been given to another tween.
TEST_F(TweenTest, KillingEmptyEndedOrKilledHandlesDoesNothing)
{
    TweenHandle ended = ValueTo(1.0f, 0.1f).Play();
    Frames(1);
    TweenHandle killed = ValueTo(2.0f, 1.0f).Play();
    tweens.Kill(killed);
    Frames(1);

    // The slot of an ended tween is reused; its old handle must not reach the new tween.
    TweenHandle running = ValueTo(3.0f, 1.0f).Play();
    // Makes sure that a slot really was reused; without that the checks below would prove nothing.
    EXPECT_TRUE(running.index == ended.index || running.index == killed.index);
    tweens.Kill(TweenHandle{});
    tweens.Kill(ended);
    tweens.Kill(killed);
    // The second kill of the same handle is deliberate: it must be as harmless as the first.
    tweens.Kill(killed);
    EXPECT_TRUE(tweens.IsActive(running));
    EXPECT_FALSE(tweens.IsActive(ended));
    EXPECT_FALSE(tweens.IsActive(TweenHandle{}));
    // Complete reports whether there was a tween to complete, so an ended handle gives false.
    EXPECT_FALSE(tweens.Complete(ended));
    EXPECT_EQ(tweens.ActiveCount(), 1u);
}

TEST_F(TweenTest, RestartLoopsBeginEachRepetitionFromTheCapturedStart)
{
    // A texture scroll: endless, linear, each cycle from the offset read at the start.
    Vec2 offset;
    TweenHandle h = tweens.To([&] { return offset; }, [&](Vec2 v) { offset = v; }, Vec2(-10, 0), 1.0f)
                        .SetEase(Ease::Linear)
                        .SetLoops(-1)
                        .Play();
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(offset.x, -2.5f);
    // 1.25 s in all, so the second cycle is a quarter done and stands at -2.5 again.
    Frames(4, 0.25f);
    EXPECT_FLOAT_EQ(offset.x, -2.5f);
    // 400 quarter seconds are 100 whole cycles. 0.25 is exact in binary, so summing it adds no
    // rounding error.
    Frames(400, 0.25f);
    EXPECT_FLOAT_EQ(offset.x, -2.5f);
    EXPECT_TRUE(tweens.IsActive(h));

    int completions = 0;
    // The duration is that of one repetition, so three take 30 frames. At 1.5 s the second one is
    // halfway, and the callback waits for the last.
    ValueTo(1.0f, 1.0f).SetLoops(3).OnComplete([&] { ++completions; }).Play();
    Frames(15);
    EXPECT_FLOAT_EQ(value, 0.5f);
    Frames(14);
    EXPECT_EQ(completions, 0);
    Frames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST_F(TweenTest, YoyoLoopsRunEverySecondRepetitionBackwards)
{
    // The way back counts as a repetition of its own: at 1.3 s the value is 1 - 0.3 = 0.7, and at
    // 2 s the tween ends where it started.
    ValueTo(1.0f, 1.0f).SetLoops(2, LoopMode::Yoyo).Play();
    Frames(13);
    EXPECT_FLOAT_EQ(value, 0.7f);
    Frames(7);
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, DelayPostponesTheStartValueAndTheEnd)
{
    bool completed = false;
    ValueTo(10.0f, 0.5f).SetDelay(0.5f).OnComplete([&] { completed = true; }).Play();
    Frames(3);
    // During the delay the setter is not called at all, so other code may still change the value.
    EXPECT_EQ(sets, 0);
    value = 5.0f;
    // 0.8 s less the delay of 0.5 s leaves 0.3 / 0.5 = 0.6 of the way: 5 + 5 * 0.6 = 8.
    Frames(5); // began at 0.5 s from 5
    EXPECT_FLOAT_EQ(value, 8.0f);
    EXPECT_FALSE(completed);
    Frames(2);
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(value, 10.0f);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart)
{
    value = 2.0f;
    // The end is 2 + 5 = 7, counted from the start value that was read.
    ValueTo(5.0f, 0.5f).SetRelative().Play();
    Frames(5);
    EXPECT_FLOAT_EQ(value, 7.0f);
}

TEST_F(TweenTest, CompleteJumpsToTheEndAndRunsTheCallback)
{
    int completions = 0;
    TweenHandle h = ValueTo(4.0f, 1.0f).OnComplete([&] { ++completions; }).Play();
    EXPECT_TRUE(tweens.Complete(h)); // before its first update: reads the start, then ends
    EXPECT_FLOAT_EQ(value, 4.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tweens.IsActive(h));
    // Once completed the tween is gone, so a second call finds nothing and the callback stays at
    // one run.
    EXPECT_FALSE(tweens.Complete(h));
    Frames(5);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillAllDiscardsEveryTweenAtOnce)
{
    bool completed = false;
    Vec3 v;
    ValueTo(1.0f, 1.0f).OnComplete([&] { completed = true; }).Play();
    TweenHandle seq = tweens.Sequence()
                          .Append(tweens.To([&] { return v; }, [&](Vec3 x) { v = x; }, Vec3(1, 1, 1), 1.0f))
                          .OnComplete([&] { completed = true; })
                          .Play();
    TweenHandle move = tweens.Move(object.transform(), Vec3(5, 0, 0), 1.0f).SetLoops(-1).Play();
    Frames(2);
    // Has not had an update yet; KillAll must discard it just like the running ones.
    TweenHandle pending = ValueTo(9.0f, 0.1f).OnComplete([&] { completed = true; }).Play();
    // The plain tween, the sequence, the move and the pending one. The step inside the sequence is
    // not counted.
    EXPECT_EQ(tweens.ActiveCount(), 4u);

    // Taken just before the kill and compared exactly afterwards: the properties stay where they
    // stood and are not moved to their ends.
    const float valueBefore = value;
    const Vec3 vBefore = v, positionBefore = object.transform().Position();
    tweens.KillAll();
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    for (TweenHandle h : {seq, move, pending})
        EXPECT_FALSE(tweens.IsActive(h));
    Frames(20);
    EXPECT_EQ(value, valueBefore);
    EXPECT_EQ(v, vBefore);
    EXPECT_EQ(object.transform().Position(), positionBefore);
    EXPECT_FALSE(completed);
}

// Shutdown discards a running tween, and the manager can still be asked for its count afterwards.
TEST_F(TweenTest, EngineShutdownDiscardsTweens)
{
    tweens.Move(object.transform(), Vec3(5, 0, 0), 1.0f);
    Frames(1);
    engine.Shutdown();
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

// ----- Binding -----

TEST_F(TweenTest, LinkedTweenEndsSilentlyWhenItsObjectIsDestroyed)
{
    GameObject& other = engine.GetScene().CreateObject("holder");
    Holder& holder = other.AddComponent<Holder>();
    // The getter and setter hold a plain pointer that dangles once the object is freed. Only the
    // link keeps them from being called after that.
    Holder* raw = &holder;
    int calls = 0;
    bool completed = false;
    TweenHandle h = tweens
                        .To([raw] { return raw->weight; },
                            [raw, &calls](float w)
                            {
                                raw->weight = w;
                                ++calls;
                            },
                            100.0f, 1.0f)
                        .SetLink(holder)
                        .OnComplete([&] { completed = true; })
                        .Play();
    Frames(2);
    engine.GetScene().Destroy(&other);
    Frames(1); // still alive during this frame; gone at its end
    // Read after the frame that destroys the object, so the test does not depend on whether the
    // setter still ran in it.
    const int callsWhileAlive = calls;
    Frames(20);
    EXPECT_EQ(calls, callsWhileAlive);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(tweens.IsActive(h));
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, TweenLinkedToAnObjectAlreadyGoneNeverRuns)
{
    // What a destructor or an onDisabled sees of its neighbours while the scene sweeps them.
    struct Gone : Trackable
    {
        // Leaves the object in memory while it already counts as gone to those who track it.
        Gone() { Untrack(); }
    } gone;
    bool completed = false;
    // The link is dead from the outset, so the tween must not write even once, nor run its
    // callback.
    TweenHandle h = ValueTo(1.0f, 0.2f).SetLink(&gone).OnComplete([&] { completed = true; }).Play();
    Frames(5);
    EXPECT_EQ(sets, 0);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(tweens.IsActive(h));
}

// Transform tweens end with their object without a call to SetLink. In a sequence, one step whose
// object is gone ends the whole sequence, unlike a step that is killed by its handle, which is
// merely skipped.
TEST_F(TweenTest, TransformTweensEndWithTheirObject)
{
    // Under AddressSanitizer a tween that touched the freed transform would fail here.
    GameObject& coin = engine.GetScene().CreateObject("coin");
    bool completed = false;
    tweens.Move(coin.transform(), Vec3(1, 0, 0), 1.0f).OnComplete([&] { completed = true; });
    tweens.Sequence()
        .Append(tweens.To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 0.2f))
        .Append(tweens.Jump(coin.transform(), Vec3(2, 0, 0), 1.0f, 1, 1.0f))
        .OnComplete([&] { completed = true; });
    Frames(1);
    engine.GetScene().Destroy(&coin);
    Frames(1);
    EXPECT_EQ(tweens.ActiveCount(), 2u); // alive until the end of the frame that destroyed it
    // The next update finds the object gone and drops both the move and the sequence.
    Frames(1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    const float valueAtDeath = value;
    Frames(20);
    EXPECT_FALSE(completed);
    EXPECT_EQ(value, valueAtDeath); // the sequence died with its jump step's object
}

// ----- Game code running inside the update -----

TEST_F(TweenTest, TweenCreatedInACallbackBeginsAtTheNextUpdate)
{
    // Declared in the test body because the inner tween outlives the callback that creates it.
    float second = 0;
    ValueTo(1.0f, 0.1f)
        .OnComplete(
            [&]
            {
                tweens.To([&] { return second; }, [&](float v) { second = v; }, 1.0f, 0.2f)
                    .SetEase(Ease::Linear)
                    .OnComplete(Note("second"));
            })
        .Play();
    Frames(1);
    // An update in the same frame would already have moved this to 0.5.
    EXPECT_EQ(second, 0.0f);
    // The first tween has ended, so the one that counts is the new one, even before its first
    // update.
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    Frames(1);
    EXPECT_FLOAT_EQ(second, 0.5f);
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"second"}));
}

TEST_F(TweenTest, KillFromACallbackStopsATweenLaterInTheSameUpdate)
{
    float later = 0;
    // Captured by reference and filled in below, before the first frame, so the callback sees the
    // real handle.
    TweenHandle victim{};
    ValueTo(1.0f, 0.1f).OnComplete([&] { tweens.Kill(victim); }).Play();
    victim = tweens.To([&] { return later; }, [&](float v) { later = v; }, 1.0f, 1.0f).Play();
    // The killer was created first and ends in frame 1, before the victim's turn in that same
    // update. The victim therefore never writes.
    Frames(5);
    EXPECT_EQ(later, 0.0f);
    EXPECT_FALSE(tweens.IsActive(victim));
}

// A setter may discard the tween that is calling it, along with others later in the same pass, so
// the update has to cope with its list changing under it.
TEST_F(TweenTest, KillAllOrCompleteFromInsideASetterIsSafe)
{
    int otherSets = 0;
    bool completed = false;
    tweens
        .To([this] { return value; },
            [&](float v)
            {
                value = v;
                // The values are 0.1, 0.2 and then 0.3, so this fires in the third frame.
                if (v > 0.25f)
                    tweens.KillAll();
            },
            1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .OnComplete([&] { completed = true; });
    tweens.To([] { return 0.0f; }, [&](float) { ++otherSets; }, 1.0f, 1.0f);
    Frames(2);
    EXPECT_EQ(otherSets, 2);
    Frames(1); // the first setter discards everything, the second tween no longer runs
    EXPECT_EQ(otherSets, 2);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    Frames(5);
    EXPECT_FALSE(completed);

    // A tween that completes itself from its own setter runs its callback once.
    TweenHandle self{};
    int completions = 0;
    // Play returns the handle before the first update calls the setter, so the setter completes a
    // handle that is set.
    self = tweens.To([] { return 0.0f; }, [&](float) { tweens.Complete(self); }, 1.0f, 1.0f)
               .OnComplete([&] { ++completions; })
               .Play();
    Frames(3);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, SpentBuilderRefusesFurtherSettings)
{
    LogCapture capture;
    TweenBuilder b = ValueTo(1.0f, 0.1f);
    TweenHandle h = b.Play();
    // A builder can be played once; a second Play hands back an empty handle.
    EXPECT_FALSE(b.Play().IsSet());
    // Refused with a log message, and the tween that is already running goes on as it was.
    b.SetEase(Ease::InQuad);
    EXPECT_TRUE(capture.Contains("SetEase after the tween was played"));
    EXPECT_TRUE(tweens.IsActive(h));
    EXPECT_EQ(tweens.ActiveCount(), 1u);
}

TEST_F(TweenTest, AValueWithoutGetterOrSetterChangesNothingButStillRunsItsCallback)
{
    // Made before the tweens, so that it is in place when their messages are logged.
    LogCapture capture;
    int completions = 0;
    Vec2 offset{5, 5};
    // Has a setter but no getter: without a start value nothing is written, so the value stays at
    // 0.
    tweens
        .To(
            nullptr, [&](float v) { value = v; }, 1.0f, 0.2f)
        .OnComplete([&] { ++completions; });
    tweens.To([&] { return offset; }, nullptr, Vec2(1, 1), 0.2f).OnComplete([&] { ++completions; });
    tweens.To(std::function<Vec3()>(), std::function<void(Vec3)>(), Vec3(1, 1, 1), 0.2f)
        .OnComplete([&] { ++completions; });
    Frames(3);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(offset, Vec2(5, 5));
    EXPECT_EQ(completions, 3);
    // One message for each value type and not one per frame, although the tweens ran for several
    // frames.
    for (std::string type : {"float", "Vec2", "Vec3"})
        EXPECT_EQ(Log::CountOf("Tween of a " + type + " without getter or setter: it will change nothing"), 1)
            << type;
}
} // namespace
} // namespace tween_test
