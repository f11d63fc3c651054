/*
 * Keeps log lines in memory and echoes them to stderr, collapsing repeats separately for each.
 * Write first updates the per-level total and the sink, then compares the line with the last
 * echoed one and either counts it as pending or prints it. All functions share one State, and
 * LogCapture silences the echo and clears the sink on top of it.
 */
#include "platform/log/Log.hpp"

#include <array>
#include <cstdio>

namespace platform
{
namespace
{
struct State
{
    std::vector<LogEntry> entries;
    std::array<int, 3> totals{};
    bool echo = true;
    // The last line echoed to stderr and how often it came again since.
    std::string lastText;
    LogLevel lastLevel = LogLevel::Info;
    int pendingRepeats = 0;
    bool hasLast = false;
};

State& state()
{
    // Built on first use, so logging also works from the constructors of other static objects.
    static State s;
    return s;
}

const char* Prefix(LogLevel level)
{
    switch (level)
    {
    case LogLevel::Info:
        return "";
    case LogLevel::Warning:
        return "warning: ";
    case LogLevel::Error:
        return "error: ";
    }
    return "";
}

void FlushRepeats(State& s)
{
    // The first echo is not in pendingRepeats, hence the + 1: a line logged three times has 2
    // pending and prints "repeated 3 times".
    if (s.pendingRepeats > 0 && s.echo)
        std::fprintf(stderr, "%s%s (repeated %d times)\n", Prefix(s.lastLevel), s.lastText.c_str(),
                     s.pendingRepeats + 1);
    s.pendingRepeats = 0;
}
} // namespace

void Log::Write(LogLevel level, std::string_view text)
{
    State& s = state();
    s.totals[static_cast<size_t>(level)]++;

    if (!s.entries.empty() && s.entries.back().level == level && s.entries.back().text == text)
        s.entries.back().count++;
    else
    {
        // Drops half at once, so the costly shift of the vector is rare: at 10000 entries the
        // oldest 5000 go. CountOf loses them, while totals keeps counting.
        if (s.entries.size() >= MaxEntries)
            s.entries.erase(s.entries.begin(), s.entries.begin() + MaxEntries / 2);
        s.entries.push_back({level, std::string(text), 1});
    }

    // Compared with lastText and not with the sink, because Clear empties the sink but leaves the
    // echo's memory alone.
    if (s.hasLast && s.lastLevel == level && s.lastText == text)
    {
        s.pendingRepeats++;
        return;
    }
    FlushRepeats(s);
    s.lastText.assign(text);
    s.lastLevel = level;
    s.hasLast = true;
    if (s.echo)
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}

const std::vector<LogEntry>& Log::Entries()
{
    return state().entries;
}

void Log::Clear()
{
    State& s = state();
    s.entries.clear();
}

int Log::Count(LogLevel level)
{
    return state().totals[static_cast<size_t>(level)];
}

int Log::CountOf(std::string_view text)
{
    int n = 0;
    for (const auto& e : state().entries)
        if (e.text == text)
            n += e.count;
    return n;
}

void Log::SetEcho(bool echo)
{
    State& s = state();
    if (echo == s.echo)
        return;
    // Prints the pending count only when the lines were echoed; lines seen while silent were never
    // shown, so neither their count nor a match with them may reach stderr later.
    FlushRepeats(s);
    s.echo = echo;
    s.hasLast = false;
}

bool Log::Echo()
{
    return state().echo;
}

void Log::Flush()
{
    FlushRepeats(state());
    std::fflush(stderr);
}

// The totals are noted at the start because Clear does not reset them; Count subtracts them later.
// The old echo setting is read before it is turned off, so nested captures restore correctly.
LogCapture::LogCapture()
    : echo_(Log::Echo()), before_{Log::Count(LogLevel::Info), Log::Count(LogLevel::Warning),
                                  Log::Count(LogLevel::Error)}
{
    Log::SetEcho(false);
    Log::Clear();
}

LogCapture::~LogCapture()
{
    Log::SetEcho(echo_);
}

bool LogCapture::Contains(std::string_view fragment) const
{
    for (const auto& e : Log::Entries())
        if (e.text.find(fragment) != std::string::npos)
            return true;
    return false;
}
} // namespace platform
