/*
 * Checks how the log collapses repeated lines, both in its in-memory sink and in what it echoes to
 * stderr. The log is global state shared by all tests, so a test either holds a LogCapture, which
 * empties the sink and silences the echo for its scope, or runs its body through Stderr, which
 * turns the echo on and collects the output. Sink entries are compared as plain rows of level,
 * text and count. Repeats are held back on stderr until another line or a flush, which is why
 * Stderr flushes on both sides of the body.
 */
#include "platform/log/Log.hpp"

#include <gtest/gtest.h>

#include <array>

using namespace platform;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{
// Collapsed sink entries as (level, text, count) for one readable comparison.
struct Row
{
    LogLevel level;
    std::string text;
    int count;
    // The defaulted comparison covers all three fields and lets whole vectors of rows be compared
    // in one expectation.
    bool operator==(const Row&) const = default;
};

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    for (const auto& e : Log::Entries())
        rows.push_back({e.level, e.text, e.count});
    return rows;
}

// Runs `body` with the echo on and returns what reached stderr. Whatever earlier tests left
// pending is flushed first so it cannot leak into the capture.
template <class F>
std::string Stderr(F body)
{
    // The echo goes on before the flush, and the flush comes before the capture starts. The echo
    // is still on when this returns.
    Log::SetEcho(true);
    Log::Flush();
    CaptureStderr();
    body();
    // Writes out the count of a run that the body left open; without it the last "repeated" line
    // would be missing.
    Log::Flush();
    return GetCapturedStderr();
}
} // namespace

TEST(Log, CollapsesIdenticalLinesInARowIntoOneEntry)
{
    LogCapture capture;
    Log::Warning("coin lost");
    Log::Warning("coin lost");
    Log::Warning("coin lost");
    Log::Info("frame");
    Log::Warning("coin lost");
    Log::Warning("coin lost");

    // Only neighbours collapse: the info line splits five equal warnings into runs of 3 and 2.
    // CountOf adds the runs up again to 5, and Contains matches part of a text.
    const std::vector<Row> expected = {
        {LogLevel::Warning, "coin lost", 3},
        {LogLevel::Info, "frame", 1},
        {LogLevel::Warning, "coin lost", 2},
    };
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(capture.CountOf("coin lost"), 5);
    EXPECT_TRUE(capture.Contains("lost"));
    EXPECT_FALSE(capture.Contains("found"));
}

TEST(Log, KeepsLevelsApartAndCountsEveryRepeat)
{
    LogCapture capture;
    // The totals cannot be reset by a capture, so the test measures differences. The level's value
    // is the index, which needs the three levels to be 0 to 2.
    std::array<int, 3> before{};
    for (LogLevel l : {LogLevel::Info, LogLevel::Warning, LogLevel::Error})
        before[static_cast<size_t>(l)] = Log::Count(l);

    Log::Info("same text");
    Log::Warning("same text");
    Log::Error("same text");
    Log::Error("same text");
    Log::Error("same text");

    const std::vector<Row> expected = {
        {LogLevel::Info, "same text", 1},
        {LogLevel::Warning, "same text", 1},
        {LogLevel::Error, "same text", 3},
    };
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(Log::Count(LogLevel::Info) - before[0], 1);
    EXPECT_EQ(Log::Count(LogLevel::Warning) - before[1], 1);
    EXPECT_EQ(Log::Count(LogLevel::Error) - before[2], 3);

    // Count is since start; Clear empties only the sink.
    Log::Clear();
    EXPECT_TRUE(Log::Entries().empty());
    EXPECT_EQ(Log::CountOf("same text"), 0);
    EXPECT_EQ(Log::Count(LogLevel::Error) - before[2], 3);
}

TEST(Log, StderrShowsARepeatedLineOnceThenHowOftenItCame)
{
    const std::string err = Stderr(
        []
        {
            Log::Info("tick");
            Log::Info("tick");
            Log::Info("tick");
            Log::Warning("tock");
            Log::Error("boom");
            Log::Error("boom");
        });
    // The first line of a run is printed at once and the total, first one included, when the run
    // ends. The warning ends the run of ticks; the final flush in Stderr ends the run of booms.
    EXPECT_EQ(err,
              "tick\ntick (repeated 3 times)\nwarning: tock\nerror: boom\nerror: boom (repeated 2 times)\n");
}

TEST(Log, CaptureSilencesStderrClearsTheSinkAndRestoresTheEcho)
{
    Log::SetEcho(false);
    // Leaves an entry in the sink without printing it, so that the capture below has something to
    // clear.
    Log::Info("from an earlier test");
    Log::SetEcho(true);
    const std::string err = Stderr(
        []
        {
            LogCapture capture;
            EXPECT_TRUE(capture.Entries().empty());
            EXPECT_FALSE(Log::Echo());
            Log::Error("hushed");
            {
                LogCapture inner;
                EXPECT_TRUE(inner.Entries().empty());
            }
            EXPECT_FALSE(Log::Echo()) << "a nested capture restores the outer one's silence";
        });
    EXPECT_TRUE(Log::Echo());
    EXPECT_EQ(err, "");
}

TEST(Log, LinesSilencedByACaptureAreNotTakenForRepeatsAfterIt)
{
    const std::string err = Stderr(
        []
        {
            {
                LogCapture capture;
                Log::Info("quiet");
                // The second line leaves a repeat pending at the moment the capture ends.
                Log::Info("quiet");
            }
            // A new capture must not print the count of lines the last one silenced...
            {
                LogCapture again;
            }
            // ...and the first line after a capture is printed even if it matches a silenced one.
            Log::Info("quiet");
            // A different line closes the run before it, so a wrongly kept count of "quiet" would
            // be printed here.
            Log::Info("loud");
        });
    EXPECT_EQ(err, "quiet\nloud\n");
}

TEST(Log, TheSinkDropsItsOldestEntriesWhenFull)
{
    LogCapture capture;
    // One more line than fits. The texts differ, so none of them collapse, and the first has to
    // make room for the last.
    const int total = static_cast<int>(Log::MaxEntries) + 1;
    for (int i = 0; i < total; ++i)
        Log::Info("line " + std::to_string(i));
    // At most the limit, not exactly: the sink may drop several old entries at a time.
    EXPECT_LE(Log::Entries().size(), Log::MaxEntries);
    EXPECT_EQ(Log::Entries().back().text, "line " + std::to_string(total - 1));
    EXPECT_EQ(capture.CountOf("line 0"), 0);
}
