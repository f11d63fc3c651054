// The runtime log: info, warning and error lines to stderr and to an in-memory sink that tests
// read.
//
// Identical lines in a row are collapsed: the sink keeps one entry with a repeat count, and
// stderr shows the line once, then "(repeated N times)" when a different line arrives or the log
// is flushed, so a line logged every physics step does not flood the terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform
{
enum class LogLevel
{
    Info,
    Warning,
    Error,
};

struct LogEntry
{
    LogLevel level;
    std::string text;
    int count; // times logged in a row
};

class Log
{
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // The sink: collapsed entries since the last Clear.
    static const std::vector<LogEntry>& Entries();
    static void Clear();
    // Lines logged at this level since start (every repeat counts).
    static int Count(LogLevel level);
    // How many times a line with exactly this text was logged since the last Clear.
    static int CountOf(std::string_view text);

    // stderr echo; on by default. Tests turn it off to keep their output readable.
    static void SetEcho(bool echo);
    static bool Echo();
    // Writes a pending repeat count to stderr.
    static void Flush();
    // The sink keeps at most this many entries, dropping the oldest.
    static constexpr size_t MaxEntries = 10000;
};

// Turns the stderr echo off for its lifetime and clears the sink on entry.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    const std::vector<LogEntry>& Entries() const { return Log::Entries(); }
    bool Contains(std::string_view fragment) const;
    int CountOf(std::string_view text) const { return Log::CountOf(text); }
    // Lines logged at this level since the capture began (Log::Count is since start, which
    // depends on whatever ran before in the same process).
    int Count(LogLevel level) const { return Log::Count(level) - before_[static_cast<size_t>(level)]; }

private:
    bool echo_;
    int before_[3];
};
} // namespace platform
